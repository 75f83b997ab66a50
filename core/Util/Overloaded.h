#pragma once
// One visitor from several lambdas, for std::visit over a variant:
//   std::visit(Overloaded{[](const A&) {...}, [](const B&) {...}}, value);

namespace vx {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

}  // namespace vx
