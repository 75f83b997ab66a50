#include "core/Util/ShortDecimal.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vx::ShortDecimal {

namespace {

// A digit search looks for the shortest digits inside an approximation of the interval of numbers
// that read back as the value: within ±2.5 units of a 64-bit significand of its true bounds, a
// quarter of a percent of the half-ulp (1,024 such units) on each side. A decimal well inside the
// true interval, here by more than six times that, is therefore inside the search's too; one near a
// bound is left to the search.
constexpr double kInside = 1 - 1.0 / 64;
// Values below kLargest are tried as decimals of nine places: their interval is then far narrower
// than 10^-9, so it holds one such decimal at most, and every decimal with fewer places is one of
// them too.
constexpr double kScale = 1e9;
constexpr double kLargest = 1e5;
constexpr int kPlaces = 9;
constexpr int kMantissaBits = 52;
constexpr int kExponentMask = 0x7FF;
// Adding and taking away 2^52 rounds a smaller non-negative double to the nearest whole number.
constexpr double kRounder = 4503599627370496.0;

// a * b - fl(a * b), exactly (Dekker's product, for doubles far from overflow and underflow).
double productError(double a, double b, double product) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const auto split = [](double x, double& high, double& low) {
    const double c = kSplitter * x;
    high = c - (c - x);
    low = x - high;
  };
  double aHigh, aLow, bHigh, bLow;
  split(a, aHigh, aLow);
  split(b, bHigh, bLow);
  return aLow * bLow - (((product - aHigh * bHigh) - aLow * bHigh) - aHigh * bLow);
}

// "00" to "99", two characters each.
constexpr std::array<char, 200> kPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void putPair(char* at, std::uint32_t two) { std::memcpy(at, kPairs.data() + 2 * two, 2); }

// A whole number's digits; those below 10^4, which times and positions have, by pairs.
char* writeWhole(char* to, std::uint64_t whole) {
  if (whole < 10) {
    *to = static_cast<char>('0' + whole);
    return to + 1;
  }
  if (whole < 100) {
    putPair(to, static_cast<std::uint32_t>(whole));
    return to + 2;
  }
  if (whole < 1000) {
    *to = static_cast<char>('0' + whole / 100);
    putPair(to + 1, static_cast<std::uint32_t>(whole % 100));
    return to + 3;
  }
  if (whole < 10'000) {
    putPair(to, static_cast<std::uint32_t>(whole / 100));
    putPair(to + 2, static_cast<std::uint32_t>(whole % 100));
    return to + 4;
  }
  return std::to_chars(to, to + kRoom, whole).ptr;
}

}  // namespace

std::optional<std::uint64_t> units(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>(bits >> kMantissaBits) & kExponentMask;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << kMantissaBits) - 1);
  // Subnormals and powers of two (whose lower neighbour is nearer) are the search's.
  if (!(value < kLargest) || biased <= kMantissaBits + 1 || fraction == 0) return std::nullopt;
  // Half an ulp of a normal double of biased exponent b is 2^(b - 1076), biased b - 53.
  const double halfUlp =
      std::bit_cast<double>(static_cast<std::uint64_t>(biased - kMantissaBits - 1) << kMantissaBits);
  const double scaled = value * kScale;
  const double nearest = (scaled + kRounder) - kRounder;
  // value * kScale - nearest: the difference is exact, as the two are close.
  const double distance = std::fabs((scaled - nearest) + productError(value, kScale, scaled));
  if (nearest == 0 || !(distance < halfUlp * kScale * kInside)) return std::nullopt;
  return static_cast<std::uint64_t>(nearest);
}

char* writeFixed(char* to, std::uint64_t units) {
  const std::uint64_t whole = units / kUnitsPerOne;
  const auto fraction = static_cast<std::uint32_t>(units - whole * kUnitsPerOne);
  to = writeWhole(to, whole);
  if (fraction == 0) return to;
  *to++ = '.';
  // The nine digits: one, then four pairs, each from the table.
  const std::uint32_t first = fraction / 100'000'000;
  const std::uint32_t rest = fraction - first * 100'000'000;
  const std::uint32_t high = rest / 10'000;
  const std::uint32_t low = rest - high * 10'000;
  to[0] = static_cast<char>('0' + first);
  putPair(to + 1, high / 100);
  putPair(to + 3, high % 100);
  putPair(to + 5, low / 100);
  putPair(to + 7, low % 100);
  // The zeros that end the nine digits, found in the last eight at once (their bytes XOR '0' are
  // zero; the fraction is not, so the first digit stays whatever they are).
  std::uint64_t last8 = 0;
  std::memcpy(&last8, to + 1, sizeof last8);
  last8 ^= 0x3030303030303030ULL;
  const int zeroBits =
      std::endian::native == std::endian::little ? std::countl_zero(last8) : std::countr_zero(last8);
  const int zeros = last8 == 0 ? 8 : zeroBits / 8;
  return to + kPlaces - zeros;
}

}  // namespace vx::ShortDecimal
