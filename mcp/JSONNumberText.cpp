#include "mcp/JSONNumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/Util/ShortDecimal.h"

namespace vx::JSONNumberText {

namespace {

// 2^53: below it every whole double is an exact integer.
constexpr double kExactIntegerLimit = 9007199254740992.0;
// From here up the shortest form of a short decimal is its fixed notation ("0.005" is no longer
// than "5e-03"); below, the exponent form may be shorter and the digit search decides.
constexpr double kSmallestFixed = 1e-3;

}  // namespace

char* write(char* to, double x) {
  if (std::round(x) == x && std::fabs(x) < kExactIntegerLimit)
    return std::to_chars(to, to + kRoom, static_cast<std::int64_t>(x)).ptr;
  const double magnitude = std::fabs(x);
  if (magnitude >= kSmallestFixed) {
    if (const auto units = ShortDecimal::units(magnitude)) {
      if (x < 0) *to++ = '-';
      return ShortDecimal::writeFixed(to, *units);
    }
  }
  return std::to_chars(to, to + kRoom, x).ptr;
}

}  // namespace vx::JSONNumberText
