#pragma once
// Single-precision values written as JSON numbers: the double whose shortest decimal form is the
// float's own, so 0.1f is written "0.1", not "0.10000000149011612", and reads back as the same float.

#include <charconv>
#include <system_error>

namespace vx::FloatText {

inline double widened(float value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double widened = value;
  if (written.ec == std::errc()) std::from_chars(text, written.ptr, widened);
  return widened;
}

}  // namespace vx::FloatText
