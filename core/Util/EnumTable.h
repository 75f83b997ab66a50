#pragma once
// Raw values, display names and picker order of the enumerations without data.
//
// An enumeration opts in by specialising EnumTable:
//   template <> struct EnumTable<ContentFit> {
//     static constexpr std::string_view typeName = "ContentFit";
//     static constexpr std::array cases = {EnumCase{ContentFit::fit, "fit", "Fit"}, ...};
//   };
// The order of `cases` is the order of allCases and of the pickers.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vx {

template <class E>
struct EnumCase {
  E value;
  std::string_view rawValue;
  std::string_view displayName;
};

template <class E>
struct EnumTable;

template <class E>
concept TabledEnum = requires {
  EnumTable<E>::cases;
  EnumTable<E>::typeName;
};

template <TabledEnum E>
constexpr std::string_view rawValue(E value) {
  for (const auto& c : EnumTable<E>::cases)
    if (c.value == value) return c.rawValue;
  return {};
}

template <TabledEnum E>
constexpr std::string_view displayName(E value) {
  for (const auto& c : EnumTable<E>::cases)
    if (c.value == value) return c.displayName;
  return {};
}

template <TabledEnum E>
constexpr std::optional<E> enumFromRaw(std::string_view raw) {
  for (const auto& c : EnumTable<E>::cases)
    if (c.rawValue == raw) return c.value;
  return std::nullopt;
}

template <TabledEnum E>
constexpr auto allCases() {
  constexpr std::size_t n = EnumTable<E>::cases.size();
  std::array<E, n> out{};
  for (std::size_t i = 0; i < n; ++i) out[i] = EnumTable<E>::cases[i].value;
  return out;
}

}  // namespace vx
