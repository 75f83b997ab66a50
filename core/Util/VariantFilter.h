#pragma once
// A variant made of some of another variant's alternatives, so that a narrower variant follows the
// wider one as it grows:
//   VariantFilter<std::variant<A, B, C>, IsDrawn, Extra>  is  std::variant<A, C, Extra>
// when IsDrawn<A>::value and IsDrawn<C>::value hold and IsDrawn<B>::value does not.

#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace vx {

namespace variant_filter_detail {

template <class Tuple>
struct AsVariant;
template <class... Ts>
struct AsVariant<std::tuple<Ts...>> {
  using type = std::variant<Ts...>;
};

template <class Variant, template <class> class Keep, class... More>
struct Filter;
template <class... Ts, template <class> class Keep, class... More>
struct Filter<std::variant<Ts...>, Keep, More...> {
  using Kept = decltype(std::tuple_cat(
      std::declval<std::conditional_t<Keep<Ts>::value, std::tuple<Ts>, std::tuple<>>>()...,
      std::declval<std::tuple<More...>>()));
  using type = typename AsVariant<Kept>::type;
};

}  // namespace variant_filter_detail

// The alternatives of `Variant` that `Keep` holds for, in their order, followed by `More`.
template <class Variant, template <class> class Keep, class... More>
using VariantFilter = typename variant_filter_detail::Filter<Variant, Keep, More...>::type;

}  // namespace vx
