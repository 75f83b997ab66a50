#include "render/GPU/TexelPairs.h"

// GCC 12's AVX-512 intrinsics start most results from an undefined vector, which it then warns of.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>
#include <cstring>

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

// a · (256 − w) + b · w + ½, in 256ths: the same as a + (w · (b − a) + ½) / 256 rounded down, and
// never beyond 16 bits (255 · 256 + 128).
VX_WIDE inline void mixed(__m512i low, __m512i high, __m512i at, __m512i next, __m512i weight, __m512i rest,
                          __mmask32 lanes, std::uint8_t* out) {
  const __m512i a = _mm512_permutex2var_epi16(low, at, high);
  const __m512i b = _mm512_permutex2var_epi16(low, next, high);
  __m512i sum = _mm512_add_epi16(_mm512_mullo_epi16(a, rest), _mm512_mullo_epi16(b, weight));
  sum = _mm512_srli_epi16(_mm512_add_epi16(sum, _mm512_set1_epi16(kRounding)), kPlaceBits);
  _mm512_mask_cvtepi16_storeu_epi8(out, lanes, sum);
}

// The texels a block reads are loaded once, split into their channels, and each column's pair
// picked from them by lane: no read of memory a column. The last block's lanes beyond the row's
// columns are masked.
VX_WIDE void pairsInBlocks(const std::uint8_t* row, int texels, const int* from, const int* weight, int n,
                           std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  alignas(64) static constexpr std::uint16_t kEven[kBlock] = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20,
                                                              22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42,
                                                              44, 46, 48, 50, 52, 54, 56, 58, 60, 62};
  const __m512i even = _mm512_load_si512(kEven);
  const __m512i odd = _mm512_add_epi16(even, _mm512_set1_epi16(1));
  const __m512i one = _mm512_set1_epi16(1);
  const __m512i whole = _mm512_set1_epi16(1 << kPlaceBits);
  const __m512i byte = _mm512_set1_epi16(0xFF);
  const __m512i farthest = _mm512_set1_epi32(kSpan - 2);
  for (int x = 0; x < n; x += kBlock) {
    const int count = std::min(kBlock, n - x);
    const auto lanes = static_cast<__mmask32>(count == kBlock ? ~0u : (1u << count) - 1u);
    const auto lowLanes = static_cast<__mmask16>(lanes), highLanes = static_cast<__mmask16>(lanes >> 16);
    const int base = from[x];
    // The lanes beyond the columns read the block's first pair.
    const __m512i first = _mm512_set1_epi32(base);
    const __m512i d0 = _mm512_sub_epi32(_mm512_mask_loadu_epi32(first, lowLanes, from + x), first);
    const __m512i d1 = _mm512_sub_epi32(_mm512_mask_loadu_epi32(first, highLanes, from + x + 16), first);
    const __mmask16 within = _mm512_cmple_epu32_mask(d0, farthest) & _mm512_cmple_epu32_mask(d1, farthest);
    if (within != 0xFFFF) {
      pairsOneByOne(row, from + x, weight + x, count, red + x, green + x, blue + x);
      continue;
    }
    const __m512i at =
        _mm512_maskz_inserti64x4(0xFF, _mm512_zextsi256_si512(_mm512_maskz_cvtepi32_epi16(0xFFFF, d0)),
                                 _mm512_maskz_cvtepi32_epi16(0xFFFF, d1), 1);
    const __m512i next = _mm512_add_epi16(at, one);
    const __m512i w = _mm512_maskz_inserti64x4(
        0xFF,
        _mm512_zextsi256_si512(
            _mm512_maskz_cvtepi32_epi16(0xFFFF, _mm512_maskz_loadu_epi32(lowLanes, weight + x))),
        _mm512_maskz_cvtepi32_epi16(0xFFFF, _mm512_maskz_loadu_epi32(highLanes, weight + x + 16)), 1);
    const __m512i rest = _mm512_sub_epi16(whole, w);
    // Each pixel's low word holds green and blue, its high word alpha and red.
    const __m512i p0 = sixteenPixels(row, texels, base), p1 = sixteenPixels(row, texels, base + 16);
    const __m512i p2 = sixteenPixels(row, texels, base + 32), p3 = sixteenPixels(row, texels, base + 48);
    const __m512i greenBlueLow = _mm512_permutex2var_epi16(p0, even, p1);
    const __m512i greenBlueHigh = _mm512_permutex2var_epi16(p2, even, p3);
    const __m512i redLow = _mm512_and_si512(_mm512_permutex2var_epi16(p0, odd, p1), byte);
    const __m512i redHigh = _mm512_and_si512(_mm512_permutex2var_epi16(p2, odd, p3), byte);
    mixed(redLow, redHigh, at, next, w, rest, lanes, red + x);
    mixed(_mm512_srli_epi16(greenBlueLow, 8), _mm512_srli_epi16(greenBlueHigh, 8), at, next, w, rest, lanes,
          green + x);
    mixed(_mm512_and_si512(greenBlueLow, byte), _mm512_and_si512(greenBlueHigh, byte), at, next, w, rest,
          lanes, blue + x);
  }
}

bool hasWideLanes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

}  // namespace

void toBytes(const std::uint8_t* row, int texels, const int* from, const int* weight, int n,
             std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  static const bool wide = hasWideLanes();
  if (n <= 0) return;
  if (wide) {
    pairsInBlocks(row, texels, from, weight, n, red, green, blue);
  } else {
    pairsOneByOne(row, from, weight, n, red, green, blue);
  }
}

void toBytesOneByOne(const std::uint8_t* row, int /*texels*/, const int* from, const int* weight, int n,
                     std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  if (n > 0) pairsOneByOne(row, from, weight, n, red, green, blue);
}

}  // namespace vx::TexelPairs
