// The quick path for short decimals must write what the JSON library's digit search writes, for
// every double: short decimals however they were made, their neighbours an ulp or two away, and
// doubles of every other kind.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/Util/JSONDoubleText.h"

namespace vx {
namespace {

std::string quick(double value) {
  char text[JSONDoubleText::kRoom];
  return std::string(text, JSONDoubleText::write(text, value));
}

std::string library(double value) {
  char text[JSONDoubleText::kRoom];
  return std::string(text, JSONDoubleText::writeByLibrary(text, value));
}

// Each value, its negation and its neighbours up to two ulps away.
std::size_t countMismatches(const std::vector<double>& values) {
  std::size_t mismatches = 0;
  for (double base : values) {
    double around[] = {base, base, base, base, base};
    around[1] = std::nextafter(base, 0.0);
    around[2] = std::nextafter(around[1], 0.0);
    around[3] = std::nextafter(base, std::numeric_limits<double>::infinity());
    around[4] = std::nextafter(around[3], std::numeric_limits<double>::infinity());
    for (double value : around) {
      for (double signed_ : {value, -value}) {
        if (!std::isfinite(signed_)) continue;
        if (quick(signed_) != library(signed_)) {
          ADD_FAILURE() << library(signed_) << " written as " << quick(signed_);
          if (++mismatches > 10) return mismatches;
        }
      }
    }
  }
  return mismatches;
}

TEST(JSONDoubleText, ShortDecimalsAndTheirNeighboursAreWrittenAsTheLibraryWritesThem) {
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  for (int places = 0; places <= 11; ++places) {
    const double scale = std::pow(10.0, places);
    for (std::uint64_t magnitude :
         {10ULL, 1000ULL, 100000ULL, 10000000ULL, 1000000000000ULL, 100000000000000000ULL}) {
      std::uniform_int_distribution<std::uint64_t> whole(0, magnitude);
      for (int i = 0; i < 3000; ++i) {
        const auto n = static_cast<double>(whole(random));
        values.push_back(n / scale);
        values.push_back(n * (1 / scale));
        // As the document rounds pointer samples: to a fixed number of places.
        values.push_back(std::round(n / 7.0 * scale) / scale);
      }
    }
  }
  for (float level : {0.1f, 0.15f, 1.0f / 3, 0.7f, 1e-8f, 16777217.0f, 123.456f}) {
    values.push_back(static_cast<double>(level));
  }
  EXPECT_EQ(countMismatches(values), 0u);
}

TEST(JSONDoubleText, EveryOtherKindOfDoubleIsWrittenAsTheLibraryWritesIt) {
  std::mt19937_64 random(7);
  std::vector<double> values = {0.0,
                                1.0,
                                0.5,
                                0.1 + 0.2,
                                1.0 / 3,
                                1e-5,
                                1e-4,
                                1.5e-4,
                                9.99999e-5,
                                1e15,
                                999999999999999.0,
                                1e16,
                                1e21,
                                123456.789,
                                5e-324,
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::epsilon(),
                                9007199254740993.0,
                                0.8196078431372549};
  for (int e = -1074; e <= 1023; ++e) values.push_back(std::ldexp(1.0, e));
  for (int e = -30; e <= 30; ++e) values.push_back(std::pow(10.0, e));
  for (int i = 0; i < 200000; ++i) {
    const double any = std::bit_cast<double>(random());
    if (std::isfinite(any)) values.push_back(any);
    values.push_back(std::uniform_real_distribution<double>(0, 4000)(random));
  }
  EXPECT_EQ(countMismatches(values), 0u);
}

}  // namespace
}  // namespace vx
