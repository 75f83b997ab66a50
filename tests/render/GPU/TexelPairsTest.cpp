// The texel pairs a filtered row mixes, read in blocks of lanes, against the same mix one column
// after another: byte for byte over rows magnified, reduced, moved by a fraction, ending on the
// row's last texel, and columns whose pairs jump about.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "render/GPU/FlatBlocks.h"
#include "render/GPU/TexelPairs.h"

namespace vx {
namespace texel_pairs_tests {

struct Mapping {
  const char* name;
  int texels;
  int columns;
  double texelsPerColumn;  // 0: each column's pair anywhere in the row
  double first;
};

constexpr Mapping kMappings[] = {
    {"one to one", 1920, 1920, 1.0, 0.0},
    {"zoomed 1.7", 1920, 1920, 1 / 1.7, 211.3},
    {"zoomed 7", 1920, 1920, 1 / 7.0, 1500.0},
    {"fitted", 1920, 1710, 1920.0 / 1710.0, 0.0},
    {"halved", 1920, 958, 2.0, 1.0},
    {"a third", 1920, 640, 3.0, 0.0},
    {"to the row's last pair", 1001, 1200, 1 / 1.2, 0.0},
    {"short row", 37, 70, 0.5, 0.0},
    {"narrower than a block", 1920, 30, 1 / 1.7, 5.0},
    {"scattered", 1920, 1920, 0.0, 0.0},
};
TEST(TexelPairs, BlocksOfLanesMixAsOneColumnAfterAnother) {
  std::mt19937 random(61);
  std::size_t compared = 0;
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.name);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(m.texels) * 4);
    std::vector<int> from(static_cast<std::size_t>(m.columns)), weight(from.size());
    std::vector<std::uint8_t> expected(from.size() * 3), got(from.size() * 3);
    for (int round = 0; round < 400; ++round) {
      for (auto& b : row) b = static_cast<std::uint8_t>(random());
      // Each round moves the mapping by a fraction of a texel, as the motion blur's taps do.
      const double shift = m.first + round * 0.37;
      for (std::size_t x = 0; x < from.size(); ++x) {
        const double at = m.texelsPerColumn > 0 ? shift + static_cast<double>(x) * m.texelsPerColumn
                                                : static_cast<double>(random() % (m.texels - 1));
        from[x] = std::clamp(static_cast<int>(std::floor(at)), 0, m.texels - 2);
        weight[x] = round % 3 == 0 ? static_cast<int>(random() % 256)
                                   : static_cast<int>((at - std::floor(at)) * 256.0) & 0xFF;
      }
      const int n = m.columns - round % 29;
      const auto channels = [&](std::vector<std::uint8_t>& out) {
        return std::array{out.data(), out.data() + from.size(), out.data() + 2 * from.size()};
      };
      const auto e = channels(expected), g = channels(got);
      TexelPairs::toBytesOneByOne(row.data(), m.texels, from.data(), weight.data(), n, e[0], e[1], e[2]);
      TexelPairs::toBytes(row.data(), m.texels, from.data(), weight.data(), n, g[0], g[1], g[2]);
      for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(std::equal(e[c], e[c] + n, g[c])) << "round " << round << ", channel " << c;
      }
      compared += 3 * static_cast<std::size_t>(n);
    }
  }
  EXPECT_GT(compared, 10'000'000u);
}

// The sharpening's three pairs of four texels side by side, mixed in floats.
TEST(TexelPairs, FourTexelsInBlocksMixAsOneColumnAfterAnother) {
  std::mt19937 random(62);
  std::size_t compared = 0;
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE(m.name);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(m.texels) * 4);
    const std::size_t n = static_cast<std::size_t>(m.columns);
    std::vector<int> from(n);
    std::vector<float> place(n), expected(9 * n), got(9 * n);
    const auto rowsOf = [&](std::vector<float>& out, int k) {
      float* at = out.data() + 3 * static_cast<std::size_t>(k) * n;
      return TexelPairs::Channels{at, at + n, at + 2 * n};
    };
    for (int round = 0; round < 150; ++round) {
      for (auto& b : row) b = static_cast<std::uint8_t>(random());
      const double shift = m.first + round * 0.37;
      for (std::size_t x = 0; x < n; ++x) {
        const double at = m.texelsPerColumn > 0 ? shift + static_cast<double>(x) * m.texelsPerColumn
                                                : static_cast<double>(random() % (m.texels - 3));
        from[x] = std::clamp(static_cast<int>(std::floor(at)), 0, m.texels - 4);
        place[x] = round % 3 == 0 ? static_cast<float>(random() % 100000) / 100000.0f
                                  : static_cast<float>(at - std::floor(at));
      }
      const int columns = m.columns - round % 29;
      TexelPairs::fourToFloatsOneByOne(row.data(), m.texels, from.data(), place.data(), columns,
                                       rowsOf(expected, 0), rowsOf(expected, 1), rowsOf(expected, 2));
      TexelPairs::fourToFloats(row.data(), m.texels, from.data(), place.data(), columns, rowsOf(got, 0),
                               rowsOf(got, 1), rowsOf(got, 2));
      for (std::size_t r = 0; r < 9; ++r) {
        ASSERT_EQ(0, std::memcmp(expected.data() + r * n, got.data() + r * n,
                                 static_cast<std::size_t>(columns) * sizeof(float)))
            << "round " << round << ", row " << r;
      }
      compared += 9 * static_cast<std::size_t>(columns);
    }
  }
  EXPECT_GT(compared, 10'000'000u);
}

// Blocks whose texels all hold one colour are filled with it: the bytes their mix gives, beside
// blocks mixed, over rows of flat runs broken by single texels of another colour (and alpha that
// differs, which no block's colour looks at).
TEST(TexelPairs, BlocksOfOneColourFilledMixAsOneColumnAfterAnother) {
  std::mt19937 random(18);
  for (const Mapping& m : kMappings) {
    if (m.texelsPerColumn <= 0) continue;
    SCOPED_TRACE(m.name);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(m.texels));
    std::vector<int> from(static_cast<std::size_t>(m.columns)), to(from.size()), weight(from.size());
    std::vector<std::uint8_t> expected(from.size() * 3), got(from.size() * 3);
    for (int round = 0; round < 50; ++round) {
      std::uint32_t colour = 0x336699;
      for (std::size_t t = 0; t < words.size(); ++t) {
        if (random() % 97 == 0) colour = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
        const bool speck = random() % 211 == 0;
        words[t] = (speck ? colour ^ 0x000100u : colour) | (static_cast<std::uint32_t>(random()) << 24);
      }
      const double shift = m.first + round * 0.37;
      for (std::size_t x = 0; x < from.size(); ++x) {
        const double at = shift + static_cast<double>(x) * m.texelsPerColumn;
        from[x] = std::clamp(static_cast<int>(std::floor(at)), 0, m.texels - 2);
        to[x] = from[x] + 1;
        weight[x] = static_cast<int>((at - std::floor(at)) * 256.0) & 0xFF;
      }
      FlatBlocks::Texels texels;
      texels.make(from.data(), to.data(), m.columns);
      std::vector<std::int64_t> flat;
      FlatBlocks::ofRow(words.data(), texels, flat);
      TexelPairs::PairColumns columns;
      columns.prepare(from.data(), weight.data(), m.columns);
      const auto channels = [&](std::vector<std::uint8_t>& out) {
        return std::array{out.data(), out.data() + from.size(), out.data() + 2 * from.size()};
      };
      const auto* row = reinterpret_cast<const std::uint8_t*>(words.data());
      const auto e = channels(expected), g = channels(got);
      TexelPairs::toBytesOneByOne(row, m.texels, from.data(), weight.data(), m.columns, e[0], e[1], e[2]);
      TexelPairs::toBytes(row, m.texels, columns, g[0], g[1], g[2], flat);
      ASSERT_EQ(got, expected) << "round " << round;
    }
  }
}

}  // namespace texel_pairs_tests
}  // namespace vx
