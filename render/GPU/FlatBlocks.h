#pragma once
// Blocks of a canvas row whose texels are all of one colour, for the CPU's interior: a desktop
// recording is mostly flat fills (window backgrounds, panels, the space between lines of text),
// and wherever every texel a block's pixels read holds one colour, the bilinear read, the
// sharpening and the motion blur's taps all give that colour's bytes (a mix of equal values is
// that value, within a few units in the last place of a float that then rounds to its byte), and
// its planes are that colour's codes. Such blocks are filled rather than worked out.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::FlatBlocks {

// Canvas columns a block: a whole number of the vector loops' steps.
constexpr int kColumns = 32;
// A block whose texels differ.
constexpr std::int64_t kNotFlat = -1;

inline int blocksOf(int columns) { return (std::max(columns, 0) + kColumns - 1) / kColumns; }

// For each block of `n` canvas columns, the first and last texel of a source row its columns
// read, from each column's lowest texel (`lowest`) and highest (`highest`).
struct Texels {
  std::vector<int> first, last;
  void make(const int* lowest, const int* highest, int n);
};

// For each block, the colour (red, green, blue; blue in the low byte) every texel it reads of
// `row` (a source row, BGRA words) holds, or kNotFlat.
void ofRow(const std::uint32_t* row, const Texels& texels, std::vector<std::int64_t>& flat);
// The same one texel at a time, as processors without vector lanes look: the reference the
// lanes' answers are checked against.
void ofRowOneByOne(const std::uint32_t* row, const Texels& texels, std::vector<std::int64_t>& flat);

// For each block, the colour it has in every one of `rows`, or kNotFlat.
void inAll(std::span<const std::vector<std::int64_t>* const> rows, std::vector<std::int64_t>& flat);

// A canvas row of `n` columns run by runs of blocks: `fill(x, count, colour)` over each run flat
// in one colour, `work(x, count)` over each run of the others.
template <class Fill, class Work>
void byRuns(const std::vector<std::int64_t>& flat, int n, Fill&& fill, Work&& work) {
  const int blocks = std::min(blocksOf(n), static_cast<int>(flat.size()));
  int b = 0;
  while (b < blocks) {
    const std::int64_t colour = flat[static_cast<std::size_t>(b)];
    int end = b + 1;
    while (end < blocks && flat[static_cast<std::size_t>(end)] == colour) ++end;
    const int x = b * kColumns, count = std::min(n, end * kColumns) - x;
    if (colour == kNotFlat) {
      work(x, count);
    } else {
      fill(x, count, static_cast<std::uint32_t>(colour));
    }
    b = end;
  }
  if (blocks * kColumns < n) work(blocks * kColumns, n - blocks * kColumns);
}

inline std::uint8_t red(std::uint32_t colour) { return static_cast<std::uint8_t>(colour >> 16); }
inline std::uint8_t green(std::uint32_t colour) { return static_cast<std::uint8_t>(colour >> 8); }
inline std::uint8_t blue(std::uint32_t colour) { return static_cast<std::uint8_t>(colour); }

}  // namespace vx::FlatBlocks
