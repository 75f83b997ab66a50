#include "core/Util/JSONDoubleText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/Util/ShortDecimal.h"

namespace vx::JSONDoubleText {

namespace {

// The library's forms: fixed notation for decimal exponents in (kMinExp, kMaxExp].
constexpr int kMinExp = -4;
constexpr int kMaxExp = 15;
constexpr int kPlaces = 9;

// The library's form of a short decimal: "12.5", "0.004", "3.0"; below 10^-4 its exponent form,
// through its own formatting.
char* writeDecimal(char* to, std::uint64_t units) {
  constexpr std::uint64_t kSmallestFixed = ShortDecimal::kUnitsPerOne / 10'000;
  if (units < kSmallestFixed) {
    auto digits = static_cast<std::uint32_t>(units);
    int exponent = -kPlaces;
    while (digits % 10 == 0) {
      digits /= 10;
      ++exponent;
    }
    const int length = static_cast<int>(std::to_chars(to, to + kRoom, digits).ptr - to);
    return nlohmann::detail::dtoa_impl::format_buffer(to, length, exponent, kMinExp, kMaxExp);
  }
  to = ShortDecimal::writeFixed(to, units);
  if (units % ShortDecimal::kUnitsPerOne == 0) {
    *to++ = '.';
    *to++ = '0';
  }
  return to;
}

}  // namespace

char* write(char* to, double value) {
  if (std::signbit(value)) {
    value = -value;
    *to++ = '-';
  }
  if (value == 0) return writeByLibrary(to, value);
  if (const auto units = ShortDecimal::units(value)) return writeDecimal(to, *units);
  return writeByLibrary(to, value);
}

char* writeByLibrary(char* to, double value) { return nlohmann::detail::to_chars(to, to + kRoom, value); }

}  // namespace vx::JSONDoubleText
