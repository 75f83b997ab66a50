// The quick path for short decimals must write what std::to_chars writes, for every double:
// decimals of a few places however they were made and their neighbours an ulp or two away, small
// ones whose exponent form is as short or shorter, and doubles of every other kind.
#include "mcp/JSONNumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

std::string quick(double value) {
  char text[JSONNumberText::kRoom];
  return std::string(text, JSONNumberText::write(text, value));
}

std::string shortest(double value) {
  char text[JSONNumberText::kRoom];
  if (std::round(value) == value && std::fabs(value) < 9007199254740992.0)
    return std::string(text, std::to_chars(text, text + sizeof text, static_cast<std::int64_t>(value)).ptr);
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Each value, its negation and its neighbours up to two ulps away.
std::size_t countMismatches(const std::vector<double>& values) {
  std::size_t mismatches = 0;
  for (const double base : values) {
    double around[] = {base, std::nextafter(base, 0.0), std::nextafter(std::nextafter(base, 0.0), 0.0),
                       std::nextafter(base, INFINITY),
                       std::nextafter(std::nextafter(base, INFINITY), INFINITY)};
    for (const double value : around) {
      for (const double signed_ : {value, -value}) {
        if (!std::isfinite(signed_) || quick(signed_) == shortest(signed_)) continue;
        ADD_FAILURE() << shortest(signed_) << " written as " << quick(signed_);
        if (++mismatches > 10) return mismatches;
      }
    }
  }
  return mismatches;
}

TEST(JSONNumberText, WritesWhatTheShortestRoundTripFormWrites) {
  std::mt19937_64 random(78);
  std::vector<double> values = {0.0,
                                0.5,
                                0.001,
                                0.005,
                                0.0012,
                                0.00099,
                                0.0001,
                                0.00012,
                                1e-5,
                                12.5,
                                99999.9,
                                99999.999999999,
                                100000.5,
                                123456.789,
                                1e21,
                                1e15 + 0.5,
                                5e-324,
                                0.1 + 0.2,
                                1.0 / 3,
                                9007199254740993.0,
                                std::numeric_limits<double>::max()};
  for (int places = 0; places <= 11; ++places) {
    const double scale = std::pow(10.0, places);
    for (const std::uint64_t magnitude : {10ULL, 1000ULL, 100000ULL, 10000000ULL, 1000000000000ULL}) {
      std::uniform_int_distribution<std::uint64_t> whole(0, magnitude);
      for (int i = 0; i < 2000; ++i) {
        const auto n = static_cast<double>(whole(random));
        values.push_back(n / scale);
        // As the document rounds pointer samples and times: to a fixed number of places.
        values.push_back(std::round(n / 7.0 * scale) / scale);
      }
    }
  }
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int i = 0; i < 100000; ++i) {
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::uniform_real_distribution<double>(0, 0.01)(random));
  }
  EXPECT_EQ(countMismatches(values), 0u);
}

}  // namespace
}  // namespace vx
