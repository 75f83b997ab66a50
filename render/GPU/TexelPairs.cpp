#include "render/GPU/TexelPairs.h"

#include "render/GPU/FlatBlocks.h"

// GCC 12's AVX-512 intrinsics start most results from an undefined vector, which it then warns of.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vx::TexelPairs {

namespace {

constexpr int kPlaceBits = 8, kRounding = 1 << (kPlaceBits - 1);

inline int lerpByte(int a, int b, int weight) { return a + ((weight * (b - a) + kRounding) >> kPlaceBits); }

// A picture's pixel as one word (blue in the low byte), and two side by side, read where the
// bytes lie.
using PixelWord = std::uint32_t __attribute__((may_alias));
using PixelPair = std::uint64_t __attribute__((may_alias, aligned(4)));

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void pairsOneByOne(
    const std::uint8_t* bytes, const int* __restrict from, const int* __restrict weight, int n,
    std::uint8_t* __restrict red, std::uint8_t* __restrict green, std::uint8_t* __restrict blue) {
  const auto* row = reinterpret_cast<const PixelWord*>(bytes);
  for (int x = 0; x < n; ++x) {
    const std::uint64_t pair = *reinterpret_cast<const PixelPair*>(row + from[x]);
    const auto a = static_cast<std::uint32_t>(pair), b = static_cast<std::uint32_t>(pair >> 32);
    const int w = weight[x];
    red[x] = static_cast<std::uint8_t>(
        lerpByte(static_cast<int>((a >> 16) & 0xFF), static_cast<int>((b >> 16) & 0xFF), w));
    green[x] = static_cast<std::uint8_t>(
        lerpByte(static_cast<int>((a >> 8) & 0xFF), static_cast<int>((b >> 8) & 0xFF), w));
    blue[x] = static_cast<std::uint8_t>(lerpByte(static_cast<int>(a & 0xFF), static_cast<int>(b & 0xFF), w));
  }
}

inline float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

// The pair `from[x]`, `from[x] + 1` mixed at `place[x]` channel by channel, in linear filtering's
// order.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void pairsToFloats(
    const std::uint8_t* bytes, const int* __restrict from, const float* __restrict place, int n,
    float* __restrict red, float* __restrict green, float* __restrict blue) {
  constexpr float kByte = 1.0f / 255.0f;
  const auto* row = reinterpret_cast<const PixelWord*>(bytes);
  for (int x = 0; x < n; ++x) {
    const std::uint64_t pair = *reinterpret_cast<const PixelPair*>(row + from[x]);
    const auto a = static_cast<std::uint32_t>(pair), b = static_cast<std::uint32_t>(pair >> 32);
    const float f = place[x];
    red[x] =
        mix(static_cast<float>((a >> 16) & 0xFF) * kByte, static_cast<float>((b >> 16) & 0xFF) * kByte, f);
    green[x] =
        mix(static_cast<float>((a >> 8) & 0xFF) * kByte, static_cast<float>((b >> 8) & 0xFF) * kByte, f);
    blue[x] = mix(static_cast<float>(a & 0xFF) * kByte, static_cast<float>(b & 0xFF) * kByte, f);
  }
}

void fourOneByOne(const std::uint8_t* row, const int* from, const float* place, int n, const Channels& west,
                  const Channels& middle, const Channels& east) {
  const auto pairs = [&](int step, const Channels& into) {
    // The pairs from the texel `step` after each column's first.
    for (int x = 0; x < n;) {
      int shifted[64];
      const int count = std::min(n - x, 64);
      for (int i = 0; i < count; ++i) shifted[i] = from[x + i] + step;
      pairsToFloats(row, shifted, place + x, count, into.red + x, into.green + x, into.blue + x);
      x += count;
    }
  };
  pairs(0, west);
  pairs(1, middle);
  pairs(2, east);
}

// Columns `x` to `x` + `count` of a block whose texels all hold `colour`.
inline void filled(std::uint32_t colour, int x, int count, std::uint8_t* red, std::uint8_t* green,
                   std::uint8_t* blue) {
  std::fill_n(red + x, count, FlatBlocks::red(colour));
  std::fill_n(green + x, count, FlatBlocks::green(colour));
  std::fill_n(blue + x, count, FlatBlocks::blue(colour));
}

// Columns a block: one vector of 16-bit lanes. A block's pairs must lie within the 64 texels from
// its first column's, the most two vectors of lanes hold as one table.
constexpr int kBlock = 32;
constexpr int kSpan = 64;

#define VX_WIDE __attribute__((target("avx512f,avx512bw")))

// The 16 pixels from `texel` on, those beyond the row's end as zero.
VX_WIDE inline __m512i sixteenPixels(const std::uint8_t* row, int texels, int texel) {
  const int left = std::clamp(texels - texel, 0, 16);
  const auto mask = static_cast<__mmask16>(left == 16 ? 0xFFFFu : (1u << left) - 1u);
  return _mm512_maskz_loadu_epi32(mask, row + static_cast<std::ptrdiff_t>(texel) * 4);
}

// The texel of each lane's index in a table of 64 lanes, `low` then `high`; a table whose high
// half is left empty holds only indices below 32, which one vector answers.
VX_WIDE inline __m512i picked(__m512i low, __m512i at, __m512i high) {
  return _mm512_permutex2var_epi16(low, at, high);
}

// A block's texels from `base` on, in 16-bit lanes of each channel (the low and high halves of a
// table of 64 texels): only the first 32 where the block's columns read no further (a picture
// magnified reads about half a texel a column).
struct BlockTexels {
  __m512i redLow, redHigh, greenLow, greenHigh, blueLow, blueHigh;
};
// Each pixel's low word holds green and blue, its high word alpha and red.
VX_WIDE inline void split(__m512i first, __m512i second, __m512i& red, __m512i& green, __m512i& blue) {
  alignas(64) static constexpr std::uint16_t kEven[kBlock] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20,
                                                              22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42,
                                                              44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
  const __m512i even = _mm512_load_si512(kEven);
  const __m512i odd = _mm512_add_epi16(even, _mm512_set1_epi16(1));
  const __m512i byte = _mm512_set1_epi16(0xFF);
  const __m512i greenBlue = _mm512_permutex2var_epi16(first, even, second);
  red = _mm512_and_si512(_mm512_permutex2var_epi16(first, odd, second), byte);
  green = _mm512_srli_epi16(greenBlue, 8);
  blue = _mm512_and_si512(greenBlue, byte);
}

VX_WIDE inline BlockTexels blockTexels(const std::uint8_t* row, int texels, int base, bool half) {
  BlockTexels t;
  split(sixteenPixels(row, texels, base), sixteenPixels(row, texels, base + 16), t.redLow, t.greenLow,
        t.blueLow);
  if (half) {
    t.redHigh = t.greenHigh = t.blueHigh = _mm512_setzero_si512();
  } else {
    split(sixteenPixels(row, texels, base + 32), sixteenPixels(row, texels, base + 48), t.redHigh,
          t.greenHigh, t.blueHigh);
  }
  return t;
}

// Whether every lane's index from `d0`, `d1` and those up to `reach` after it fall in the first
// half of a block's table.
VX_WIDE inline bool inFirstHalf(__m512i d0, __m512i d1, int reach) {
  const __m512i last = _mm512_set1_epi32(kBlock - 1 - reach);
  return (_mm512_cmple_epu32_mask(d0, last) & _mm512_cmple_epu32_mask(d1, last)) == 0xFFFF;
}

// a · (256 − w) + b · w + ½, in 256ths: the same as a + (w · (b − a) + ½) / 256 rounded down, and
// never beyond 16 bits (255 · 256 + 128).
VX_WIDE inline void mixed(__m512i low, __m512i high, __m512i at, __m512i next, __m512i weight, __m512i rest,
                          __mmask32 lanes, std::uint8_t* out) {
  const __m512i a = picked(low, at, high), b = picked(low, next, high);
  __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(a, rest), _mm512_mullo_epi16(b, weight));
  sum = _mm512_srli_epi16(_mm512_add_epi16(sum, _mm512_set1_epi16(kRounding)), kPlaceBits);
  _mm512_mask_cvtepi16_storeu_epi8(out, lanes, sum);
}

// A block of up to 32 columns from column `x`: its lanes, its first column's texel `base`, and each
// column's texel counted from it (`d0` the first 16 columns, `d1` the next). The lanes beyond the
// columns count from the first. `fits` when every column's `span` texels lie in the block's texels.
struct BlockColumns {
  int count;
  __mmask32 lanes;
  __mmask16 lowLanes, highLanes;
  int base;
  __m512i d0, d1;
  bool fits;
};

VX_WIDE inline BlockColumns blockColumns(const int* from, int x, int n, int span) {
  BlockColumns b;
  b.count = std::min(kBlock, n - x);
  b.lanes = static_cast<__mmask32>(b.count == kBlock ? ~0u : (1u << b.count) - 1u);
  b.lowLanes = static_cast<__mmask16>(b.lanes);
  b.highLanes = static_cast<__mmask16>(b.lanes >> 16);
  b.base = from[x];
  const __m512i first = _mm512_set1_epi32(b.base);
  b.d0 = _mm512_sub_epi32(_mm512_mask_loadu_epi32(first, b.lowLanes, from + x), first);
  b.d1 = _mm512_sub_epi32(_mm512_mask_loadu_epi32(first, b.highLanes, from + x + 16), first);
  const __m512i farthest = _mm512_set1_epi32(kSpan - span);
  b.fits = (_mm512_cmple_epu32_mask(b.d0, farthest) & _mm512_cmple_epu32_mask(b.d1, farthest)) == 0xFFFF;
  return b;
}

// The 32 columns' texels from the block's first, in 16-bit lanes.
VX_WIDE inline __m512i columnsAt(const BlockColumns& b) {
  return _mm512_maskz_inserti64x4(0xFF, _mm512_zextsi256_si512(_mm512_maskz_cvtepi32_epi16(0xFFFF, b.d0)),
                                  _mm512_maskz_cvtepi32_epi16(0xFFFF, b.d1), 1);
}

// The texels a block reads are loaded once, split into their channels, and each column's pair
// picked from them by lane: no read of memory a column. The last block's lanes beyond the row's
// columns are masked.
VX_WIDE void pairsInBlocks(const std::uint8_t* row, int texels, const PairColumns& columns, std::uint8_t* red,
                           std::uint8_t* green, std::uint8_t* blue, std::span<const std::int64_t> flat) {
  const __m512i one = _mm512_set1_epi16(1);
  for (std::size_t i = 0; i < columns.blocks.size(); ++i) {
    const PairColumns::Block& b = columns.blocks[i];
    const int x = b.first;
    if (i < flat.size() && flat[i] != FlatBlocks::kNotFlat) {
      filled(static_cast<std::uint32_t>(flat[i]), x, b.count, red, green, blue);
      continue;
    }
    if (!b.fits) {
      pairsOneByOne(row, columns.from.data() + x, columns.weight.data() + x, b.count, red + x, green + x,
                    blue + x);
      continue;
    }
    const auto lanes = static_cast<__mmask32>(b.count == kBlock ? ~0u : (1u << b.count) - 1u);
    const __m512i at = _mm512_loadu_si512(b.at.data());
    const __m512i next = _mm512_add_epi16(at, one);
    const __m512i w = _mm512_loadu_si512(b.weight.data());
    const __m512i rest = _mm512_loadu_si512(b.rest.data());
    const BlockTexels t = blockTexels(row, texels, b.base, b.half);
    mixed(t.redLow, t.redHigh, at, next, w, rest, lanes, red + x);
    mixed(t.greenLow, t.greenHigh, at, next, w, rest, lanes, green + x);
    mixed(t.blueLow, t.blueHigh, at, next, w, rest, lanes, blue + x);
  }
}

// 16 columns' place, their texels' channel (16-bit lanes, the low or high half of `texels`) in
// floats of 0…1.
VX_WIDE inline __m512 channelFloats(__m512i texels, bool high) {
  const __m256i half = high ? _mm512_extracti64x4_epi64(texels, 1) : _mm512_castsi512_si256(texels);
  return _mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(half)), _mm512_set1_ps(1.0f / 255.0f));
}

// a · (1 − t) + b · t, the first product fused into the sum as the compiler fuses mix().
VX_WIDE inline __m512 mixFloats(__m512 a, __m512 b, __m512 t) {
  return _mm512_fmadd_ps(a, _mm512_sub_ps(_mm512_set1_ps(1.0f), t), _mm512_mul_ps(b, t));
}

// One channel's four texels a column (`low`, `high` its table) mixed into its three rows.
VX_WIDE inline void fourMixed(__m512i low, __m512i high, const __m512i* at, __m512 placeLow, __m512 placeHigh,
                              __mmask32 lanes, float* west, float* middle, float* east) {
  __m512i v[4];
  for (int k = 0; k < 4; ++k) v[k] = picked(low, at[k], high);
  float* rows[] = {west, middle, east};
  for (int half = 0; half < 2; ++half) {
    const __m512 place = half ? placeHigh : placeLow;
    const auto mask = static_cast<__mmask16>(lanes >> (16 * half));
    __m512 f[4];
    for (int k = 0; k < 4; ++k) f[k] = channelFloats(v[k], half == 1);
    for (int k = 0; k < 3; ++k)
      _mm512_mask_storeu_ps(rows[k] + 16 * half, mask, mixFloats(f[k], f[k + 1], place));
  }
}

VX_WIDE void fourInBlocks(const std::uint8_t* row, int texels, const FourColumns& columns,
                          const Channels& west, const Channels& middle, const Channels& east) {
  const __m512i one = _mm512_set1_epi16(1);
  for (const FourColumns::Block& b : columns.blocks) {
    const int x = b.first;
    if (!b.fits) {
      fourOneByOne(row, columns.from.data() + x, columns.place.data() + x, b.count,
                   {west.red + x, west.green + x, west.blue + x},
                   {middle.red + x, middle.green + x, middle.blue + x},
                   {east.red + x, east.green + x, east.blue + x});
      continue;
    }
    const auto lanes = static_cast<__mmask32>(b.count == kBlock ? ~0u : (1u << b.count) - 1u);
    __m512i at[4];
    at[0] = _mm512_loadu_si512(b.at.data());
    for (int k = 1; k < 4; ++k) at[k] = _mm512_add_epi16(at[k - 1], one);
    const float* place = columns.place.data() + x;
    const __m512 placeLow = _mm512_maskz_loadu_ps(static_cast<__mmask16>(lanes), place);
    const __m512 placeHigh = _mm512_maskz_loadu_ps(static_cast<__mmask16>(lanes >> 16), place + 16);
    const BlockTexels t = blockTexels(row, texels, b.base, b.half);
    fourMixed(t.redLow, t.redHigh, at, placeLow, placeHigh, lanes, west.red + x, middle.red + x,
              east.red + x);
    fourMixed(t.greenLow, t.greenHigh, at, placeLow, placeHigh, lanes, west.green + x, middle.green + x,
              east.green + x);
    fourMixed(t.blueLow, t.blueHigh, at, placeLow, placeHigh, lanes, west.blue + x, middle.blue + x,
              east.blue + x);
  }
}

bool hasWideLanes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

// The blocks of the `n` columns reading `span` texels side by side from `from[x]`: each block's
// first column, its count and texel, every column's texel counted from that one (lanes beyond the
// columns read the first column's), whether they lie within the 64 texels a block loads and
// within the first 32 for half of them. `lane(block, i, x)` fills lane i of column x beyond that.
template <class Block, class Lane>
void makeBlocks(const std::vector<int>& from, int n, int span, std::vector<Block>& blocks, Lane&& lane) {
  blocks.clear();
  for (int x = 0; x < n; x += kBlock) {
    Block& b = blocks.emplace_back();
    b.first = x;
    b.count = std::min(kBlock, n - x);
    b.base = from[static_cast<std::size_t>(x)];
    bool fits = true, half = true;
    for (int i = 0; i < kBlock; ++i) {
      const auto d = i < b.count ? static_cast<unsigned>(from[static_cast<std::size_t>(x + i)] - b.base) : 0u;
      fits = fits && d <= static_cast<unsigned>(kSpan - span);
      half = half && d <= static_cast<unsigned>(kBlock - span);
      b.at[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(d);
      lane(b, static_cast<std::size_t>(i), x + i);
    }
    b.fits = fits;
    b.half = half;
  }
}

}  // namespace

void PairColumns::prepare(const int* columnFrom, const int* columnWeight, int columns) {
  static_assert(PairColumns::kBlock == kBlock);
  n = std::max(columns, 0);
  from.assign(columnFrom, columnFrom + n);
  weight.assign(columnWeight, columnWeight + n);
  // Lanes beyond the columns mix at no weight.
  makeBlocks(from, n, 2, blocks, [&](Block& b, std::size_t i, int x) {
    const int w = static_cast<int>(i) < b.count ? weight[static_cast<std::size_t>(x)] : 0;
    b.weight[i] = static_cast<std::uint16_t>(w);
    b.rest[i] = static_cast<std::uint16_t>((1 << kPlaceBits) - w);
  });
}

void toBytes(const std::uint8_t* row, int texels, const PairColumns& columns, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue, std::span<const std::int64_t> flat) {
  static const bool wide = hasWideLanes();
  if (columns.n <= 0) return;
  if (wide) {
    pairsInBlocks(row, texels, columns, red, green, blue, flat);
    return;
  }
  if (flat.empty()) {
    pairsOneByOne(row, columns.from.data(), columns.weight.data(), columns.n, red, green, blue);
    return;
  }
  for (std::size_t i = 0; i < columns.blocks.size(); ++i) {
    const PairColumns::Block& b = columns.blocks[i];
    if (i < flat.size() && flat[i] != FlatBlocks::kNotFlat) {
      filled(static_cast<std::uint32_t>(flat[i]), b.first, b.count, red, green, blue);
    } else {
      pairsOneByOne(row, columns.from.data() + b.first, columns.weight.data() + b.first, b.count,
                    red + b.first, green + b.first, blue + b.first);
    }
  }
}

void toBytes(const std::uint8_t* row, int texels, const int* from, const int* weight, int n,
             std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  if (n <= 0) return;
  PairColumns columns;
  columns.prepare(from, weight, n);
  toBytes(row, texels, columns, red, green, blue);
}

void toBytesOneByOne(const std::uint8_t* row, int /*texels*/, const int* from, const int* weight, int n,
                     std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  if (n > 0) pairsOneByOne(row, from, weight, n, red, green, blue);
}

void FourColumns::prepare(const int* columnFrom, const float* columnPlace, int columns) {
  static_assert(FourColumns::kBlock == kBlock);
  n = std::max(columns, 0);
  from.assign(columnFrom, columnFrom + n);
  place.assign(columnPlace, columnPlace + n);
  makeBlocks(from, n, 4, blocks, [](Block&, std::size_t, int) {});
}

void fourToFloats(const std::uint8_t* row, int texels, const FourColumns& columns, const Channels& west,
                  const Channels& middle, const Channels& east) {
  static const bool wide = hasWideLanes();
  if (columns.n <= 0) return;
  if (wide) {
    fourInBlocks(row, texels, columns, west, middle, east);
  } else {
    fourOneByOne(row, columns.from.data(), columns.place.data(), columns.n, west, middle, east);
  }
}

void fourToFloats(const std::uint8_t* row, int texels, const int* from, const float* place, int n,
                  const Channels& west, const Channels& middle, const Channels& east) {
  if (n <= 0) return;
  FourColumns columns;
  columns.prepare(from, place, n);
  fourToFloats(row, texels, columns, west, middle, east);
}

void fourToFloatsOneByOne(const std::uint8_t* row, int /*texels*/, const int* from, const float* place, int n,
                          const Channels& west, const Channels& middle, const Channels& east) {
  if (n > 0) fourOneByOne(row, from, place, n, west, middle, east);
}

}  // namespace vx::TexelPairs
