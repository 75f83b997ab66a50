#include "render/GPU/FlatBlocks.h"

#include <immintrin.h>

namespace vx::FlatBlocks {

namespace {
constexpr std::uint32_t kColourBits = 0xFFFFFF;

// Whether texels `first` to `last` of `row` hold `colour`, alpha aside, one at a time: where the
// processor has no 16-lane vectors.
bool allOf(const std::uint32_t* row, int first, int last, std::uint32_t colour) {
  for (int i = first; i <= last; ++i) {
    if ((row[i] & kColourBits) != colour) return false;
  }
  return true;
}

void blocksOneByOne(const std::uint32_t* row, const Texels& texels, std::int64_t* flat) {
  for (std::size_t b = 0; b < texels.first.size(); ++b) {
    const int first = texels.first[b], last = texels.last[b];
    const std::uint32_t colour = row[first] & kColourBits;
    flat[b] = allOf(row, first + 1, last, colour) ? static_cast<std::int64_t>(colour) : kNotFlat;
  }
}

#define VX_WIDE __attribute__((target("avx512f")))

// 16 texels compared at once, the last of a block's masked, leaving at the first 16 that hold
// another colour, as most blocks of a picture with any texture do.
VX_WIDE void blocksInLanes(const std::uint32_t* row, const Texels& texels, std::int64_t* flat) {
  const __m512i colourBits = _mm512_set1_epi32(static_cast<int>(kColourBits));
  for (std::size_t b = 0; b < texels.first.size(); ++b) {
    const int first = texels.first[b], last = texels.last[b];
    const std::uint32_t colour = row[first] & kColourBits;
    const __m512i wanted = _mm512_set1_epi32(static_cast<int>(colour));
    bool same = true;
    for (int i = first; same && i <= last; i += 16) {
      const int left = last + 1 - i;
      const auto lanes = static_cast<__mmask16>(left >= 16 ? 0xFFFFu : (1u << left) - 1u);
      const __m512i texels16 = _mm512_and_si512(_mm512_maskz_loadu_epi32(lanes, row + i), colourBits);
      same = _mm512_mask_cmpneq_epi32_mask(lanes, texels16, wanted) == 0;
    }
    flat[b] = same ? static_cast<std::int64_t>(colour) : kNotFlat;
  }
}

// The same with eight lanes a vector, two vectors a step, for processors with AVX2 but without
// 16-lane vectors (some of the build machines' AMD EPYCs): there the look was one texel at a time
// and the largest part of the composite. Lanes past the block's last texel are neither loaded
// nor compared.
#define VX_EIGHT_LANES __attribute__((target("avx2")))

VX_EIGHT_LANES void blocksInEightLanes(const std::uint32_t* row, const Texels& texels, std::int64_t* flat) {
  const __m256i colourBits = _mm256_set1_epi32(static_cast<int>(kColourBits));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (std::size_t b = 0; b < texels.first.size(); ++b) {
    const int first = texels.first[b], last = texels.last[b];
    const std::uint32_t colour = row[first] & kColourBits;
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(colour));
    bool same = true;
    for (int i = first; same && i <= last; i += 16) {
      const int left = last + 1 - i;
      const auto* at = reinterpret_cast<const int*>(row + i);
      __m256i low, high;
      unsigned loaded = 0xFFFFu;
      if (left >= 16) {
        low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8));
      } else {
        low = _mm256_maskload_epi32(at, _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane));
        high = _mm256_maskload_epi32(at + 8, _mm256_cmpgt_epi32(_mm256_set1_epi32(left - 8), lane));
        loaded = (1u << left) - 1u;
      }
      const __m256i lowSame = _mm256_cmpeq_epi32(_mm256_and_si256(low, colourBits), wanted);
      const __m256i highSame = _mm256_cmpeq_epi32(_mm256_and_si256(high, colourBits), wanted);
      const unsigned equal = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(lowSame))) |
                             static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(highSame))) << 8;
      same = (equal & loaded) == loaded;
    }
    flat[b] = same ? static_cast<std::int64_t>(colour) : kNotFlat;
  }
}

enum class Lanes { one, eight, sixteen };

Lanes widestLanes() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return Lanes::sixteen;
  if (__builtin_cpu_supports("avx2")) return Lanes::eight;
  return Lanes::one;
}
}  // namespace

void Texels::make(const int* lowest, const int* highest, int n) {
  const int blocks = blocksOf(n);
  first.resize(static_cast<std::size_t>(blocks));
  last.resize(static_cast<std::size_t>(blocks));
  for (int b = 0; b < blocks; ++b) {
    const int x0 = b * kColumns, x1 = std::min(n, x0 + kColumns);
    int lo = lowest[x0], hi = highest[x0];
    for (int x = x0; x < x1; ++x) {
      lo = std::min(lo, lowest[x]);
      hi = std::max(hi, highest[x]);
    }
    first[static_cast<std::size_t>(b)] = lo;
    last[static_cast<std::size_t>(b)] = hi;
  }
}

void ofRow(const std::uint32_t* row, const Texels& texels, std::vector<std::int64_t>& flat) {
  static const Lanes lanes = widestLanes();
  flat.resize(texels.first.size());
  switch (lanes) {
    case Lanes::sixteen:
      return blocksInLanes(row, texels, flat.data());
    case Lanes::eight:
      return blocksInEightLanes(row, texels, flat.data());
    case Lanes::one:
      return blocksOneByOne(row, texels, flat.data());
  }
}

void ofRowOneByOne(const std::uint32_t* row, const Texels& texels, std::vector<std::int64_t>& flat) {
  flat.resize(texels.first.size());
  blocksOneByOne(row, texels, flat.data());
}

namespace {
// Each of `n` blocks of `flat` that `row` holds in another colour (or in none) marked kNotFlat.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void keepShared(
    const std::int64_t* __restrict row, std::int64_t* __restrict flat, std::size_t n) {
  for (std::size_t b = 0; b < n; ++b) flat[b] = row[b] == flat[b] ? flat[b] : kNotFlat;
}
}  // namespace

void inAll(std::span<const std::vector<std::int64_t>* const> rows, std::vector<std::int64_t>& flat) {
  const std::vector<std::int64_t>& head = *rows.front();
  flat.assign(head.begin(), head.end());
  for (const std::vector<std::int64_t>* row : rows.subspan(1)) {
    flat.resize(std::min(flat.size(), row->size()));
    keepShared(row->data(), flat.data(), flat.size());
  }
}

}  // namespace vx::FlatBlocks
