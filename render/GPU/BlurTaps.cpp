#include "render/GPU/BlurTaps.h"

// GCC 12's AVX-512 intrinsics start most results from an undefined vector, which it then warns of.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <algorithm>

namespace vx::BlurTaps {

namespace {

constexpr int kPlaceBits = 8, kRounding = 1 << (kPlaceBits - 1);
constexpr float kByte = 1.0f / 255.0f;

inline int lerpByte(int a, int b, int weight) { return a + ((weight * (b - a) + kRounding) >> kPlaceBits); }

inline std::uint8_t toByte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f));
}

// Each column's sum stays in a register rather than going through memory once a tap. The sums
// start from `zero` (0) as given, not as a constant: a sum known to start from nothing lets the
// compiler fuse the first tap's product into the second's addition in place of the second's,
// and about one pixel in half a million would round otherwise than one tap at a time.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void tapsOneByOne(
    const std::uint8_t* const* tops, const std::uint8_t* const* bottoms, const int* weights,
    const float* tapWeights, float total, float zero, int n, std::uint8_t* __restrict out) {
  const std::uint8_t* a[kCameraTaps];
  const std::uint8_t* b[kCameraTaps];
  int w[kCameraTaps];
  float tw[kCameraTaps];
  for (int t = 0; t < kCameraTaps; ++t) {
    a[t] = tops[t];
    b[t] = bottoms[t];
    w[t] = weights[t];
    tw[t] = tapWeights[t];
  }
  for (int x = 0; x < n; ++x) {
    float sum = zero;
    for (int t = 0; t < kCameraTaps; ++t)
      sum += static_cast<float>(lerpByte(a[t][x], b[t][x], w[t])) * kByte * tw[t];
    out[x] = toByte(sum / total);
  }
}

#define VX_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,fma")))

// toByte() of 16 sums over `total`, stored.
VX_WIDE inline void storeMeans(__m512 sum, __m512 total, __mmask16 lanes, std::uint8_t* out) {
  const __m512 v =
      _mm512_min_ps(_mm512_max_ps(_mm512_div_ps(sum, total), _mm512_setzero_ps()), _mm512_set1_ps(1.0f));
  const __m512i bytes =
      _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(v, _mm512_set1_ps(255.0f)), _mm512_set1_ps(0.5f)));
  _mm512_mask_cvtepi32_storeu_epi8(out, lanes, bytes);
}

// 32 columns at once: each tap's mix in lanes of 16 bits (a · (256 − w) + b · w + ½ in 256ths, the
// same as a + (w · (b − a) + ½) / 256 rounded down, never beyond 16 bits), then in floats, each
// product fused into its sum as the vectorised loop above fuses it.
VX_WIDE void tapsInLanes(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms,
                         const int* weights, const float* tapWeights, float total, int n, std::uint8_t* out) {
  __m512i rest[kCameraTaps], weight[kCameraTaps];
  __m512 tw[kCameraTaps];
  for (int t = 0; t < kCameraTaps; ++t) {
    weight[t] = _mm512_set1_epi16(static_cast<short>(weights[t]));
    rest[t] = _mm512_set1_epi16(static_cast<short>((1 << kPlaceBits) - weights[t]));
    tw[t] = _mm512_set1_ps(tapWeights[t]);
  }
  const __m512i rounding = _mm512_set1_epi16(kRounding);
  const __m512 byte = _mm512_set1_ps(kByte), zero = _mm512_setzero_ps(), totals = _mm512_set1_ps(total);
  for (int x = 0; x < n; x += 32) {
    // The last block's lanes beyond the row's columns are masked.
    const int count = std::min(32, n - x);
    const auto lanes = static_cast<__mmask32>(count == 32 ? ~0u : (1u << count) - 1u);
    __m512 low = zero, high = zero;
    for (int t = 0; t < kCameraTaps; ++t) {
      const __m512i a = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, tops[t] + x));
      const __m512i b = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(lanes, bottoms[t] + x));
      __m512i mixed = _mm512_add_epi16(_mm512_mullo_epi16(a, rest[t]), _mm512_mullo_epi16(b, weight[t]));
      mixed = _mm512_srli_epi16(_mm512_add_epi16(mixed, rounding), kPlaceBits);
      const __m512 first = _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm512_castsi512_si256(mixed)));
      const __m512 second = _mm512_cvtepi32_ps(_mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(mixed, 1)));
      low = _mm512_fmadd_ps(_mm512_mul_ps(first, byte), tw[t], low);
      high = _mm512_fmadd_ps(_mm512_mul_ps(second, byte), tw[t], high);
    }
    storeMeans(low, totals, static_cast<__mmask16>(lanes), out + x);
    storeMeans(high, totals, static_cast<__mmask16>(lanes >> 16), out + x + 16);
  }
}

// The same 16 columns at once in eight-lane vectors, for processors with AVX2 but without the
// 16-lane vectors (some of the build machines' AMD EPYCs), where the compiler's vectors of the
// loop above took twice as long. Each product is added to its sum unfused, as that loop's AVX2
// form adds it; the columns past the last whole 16 go through that loop.
#define VX_EIGHT_LANES __attribute__((target("avx2")))

VX_EIGHT_LANES void tapsInEightLanes(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms,
                                     const int* weights, const float* tapWeights, float total, int n,
                                     std::uint8_t* out) {
  __m256i rest[kCameraTaps], weight[kCameraTaps];
  __m256 tw[kCameraTaps];
  for (int t = 0; t < kCameraTaps; ++t) {
    weight[t] = _mm256_set1_epi16(static_cast<short>(weights[t]));
    rest[t] = _mm256_set1_epi16(static_cast<short>((1 << kPlaceBits) - weights[t]));
    tw[t] = _mm256_set1_ps(tapWeights[t]);
  }
  const __m256i rounding = _mm256_set1_epi16(kRounding);
  const __m256 byte = _mm256_set1_ps(kByte), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f),
               full = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f), totals = _mm256_set1_ps(total);
  const auto toBytes = [&](__m256 sum) VX_EIGHT_LANES {
    const __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(sum, totals), zero), one);
    return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, full), half));
  };
  int x = 0;
  for (; x + 16 <= n; x += 16) {
    __m256 low = zero, high = zero;
    for (int t = 0; t < kCameraTaps; ++t) {
      const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tops[t] + x)));
      const __m256i b =
          _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottoms[t] + x)));
      __m256i mixed = _mm256_add_epi16(_mm256_mullo_epi16(a, rest[t]), _mm256_mullo_epi16(b, weight[t]));
      mixed = _mm256_srli_epi16(_mm256_add_epi16(mixed, rounding), kPlaceBits);
      const __m256 first = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(mixed)));
      const __m256 second = _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(mixed, 1)));
      low = _mm256_add_ps(low, _mm256_mul_ps(_mm256_mul_ps(first, byte), tw[t]));
      high = _mm256_add_ps(high, _mm256_mul_ps(_mm256_mul_ps(second, byte), tw[t]));
    }
    // Words in the lanes' order ([0–3, 8–11, 4–7, 12–15]) put back in the columns' before they
    // become bytes; every value is a byte already, so the saturating packs keep it.
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(toBytes(low), toBytes(high)), 0xD8);
    const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), bytes);
  }
  if (x < n) {
    const std::uint8_t* a[kCameraTaps];
    const std::uint8_t* b[kCameraTaps];
    for (int t = 0; t < kCameraTaps; ++t) {
      a[t] = tops[t] + x;
      b[t] = bottoms[t] + x;
    }
    tapsOneByOne(a, b, weights, tapWeights, total, 0.0f, n - x, out + x);
  }
}

enum class Lanes { eight, sixteen, compilers };

Lanes widestLanes() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("fma"))
    return Lanes::sixteen;
  // With the 16-lane vectors, but not all of those used, the compiler's loop may be its x86-64-v4
  // form, which fuses each product into its sum: the eight lanes would round otherwise.
  if (__builtin_cpu_supports("avx512f")) return Lanes::compilers;
  if (__builtin_cpu_supports("avx2")) return Lanes::eight;
  return Lanes::compilers;
}

}  // namespace

void mean(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms, const int* weights,
          const float* tapWeights, float total, int n, std::uint8_t* out) {
  static const Lanes lanes = widestLanes();
  if (n <= 0) return;
  switch (lanes) {
    case Lanes::sixteen:
      return tapsInLanes(tops, bottoms, weights, tapWeights, total, n, out);
    case Lanes::eight:
      return tapsInEightLanes(tops, bottoms, weights, tapWeights, total, n, out);
    case Lanes::compilers:
      return tapsOneByOne(tops, bottoms, weights, tapWeights, total, 0.0f, n, out);
  }
}

void meanOneByOne(const std::uint8_t* const* tops, const std::uint8_t* const* bottoms, const int* weights,
                  const float* tapWeights, float total, int n, std::uint8_t* out) {
  if (n > 0) tapsOneByOne(tops, bottoms, weights, tapWeights, total, 0.0f, n, out);
}

}  // namespace vx::BlurTaps
