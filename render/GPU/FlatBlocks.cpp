#include "render/GPU/FlatBlocks.h"

namespace vx::FlatBlocks {

namespace {
constexpr std::uint32_t kColourBits = 0xFFFFFF;

// Whether texels `first` to `last` of `row` hold `colour`, alpha aside: a few at a time with no
// branch among them (vector compares), leaving at the first few that differ, as most blocks of a
// picture with any texture do.
constexpr int kCompared = 8;
inline bool allOf(const std::uint32_t* row, int first, int last, std::uint32_t colour) {
  int i = first;
  for (; i + kCompared <= last + 1; i += kCompared) {
    std::uint32_t differ = 0;
    for (int k = 0; k < kCompared; ++k) differ |= (row[i + k] & kColourBits) ^ colour;
    if (differ != 0) return false;
  }
  for (; i <= last; ++i) {
    if ((row[i] & kColourBits) != colour) return false;
  }
  return true;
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
  const std::size_t blocks = texels.first.size();
  flat.resize(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    const int first = texels.first[b], last = texels.last[b];
    const std::uint32_t colour = row[first] & kColourBits;
    flat[b] = allOf(row, first + 1, last, colour) ? static_cast<std::int64_t>(colour) : kNotFlat;
  }
}

void inAll(std::span<const std::vector<std::int64_t>* const> rows, std::vector<std::int64_t>& flat) {
  const std::vector<std::int64_t>& head = *rows.front();
  flat.assign(head.begin(), head.end());
  for (const std::vector<std::int64_t>* row : rows) {
    const std::size_t blocks = std::min(flat.size(), row->size());
    flat.resize(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
      if ((*row)[b] != flat[b]) flat[b] = kNotFlat;
    }
  }
}

}  // namespace vx::FlatBlocks
