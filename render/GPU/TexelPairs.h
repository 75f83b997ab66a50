#pragma once
// A picture's row read at two texels side by side for each column and mixed as the texture unit
// of a software rasteriser mixes them (8 bits of place, each step rounded half up), a byte each
// channel: the filtered rows the CPU's interior keeps for its taps.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vx::TexelPairs {

// The columns toBytes() reads made ready once for every row that reads them (the rows a motion
// blur's tap or a plain interior filters share their columns): each block's texels counted from
// its first and its weights in lanes, and whether its pairs lie within the texels it loads.
struct PairColumns {
  static constexpr int kBlock = 32;
  struct Block {
    std::array<std::uint16_t, kBlock> at{}, weight{}, rest{};
    int first = 0;  // the block's first column
    int base = 0;   // its first column's texel
    int count = 0;
    bool fits = false, half = false;
  };
  int n = 0;
  std::vector<int> from, weight;
  std::vector<Block> blocks;

  // For the `n` columns of texels `from[x]`, `from[x] + 1` mixed at `weight[x]` 256ths.
  void prepare(const int* from, const int* weight, int n);
};

// For each of the `n` columns, the texels `from[x]` and `from[x] + 1` of `row` (BGRA, `texels` of
// them, every pair read within it) mixed at `weight[x]` 256ths (0…255); red, green and blue apart.
void toBytes(const std::uint8_t* row, int texels, const int* from, const int* weight, int n,
             std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

// The same for the columns `columns` made ready. `flat`, when given, holds for each of their
// blocks the colour every texel it reads holds (FlatBlocks), or kNotFlat: a block of one colour
// is filled with it (as its mix would give) rather than mixed.
void toBytes(const std::uint8_t* row, int texels, const PairColumns& columns, std::uint8_t* red,
             std::uint8_t* green, std::uint8_t* blue, std::span<const std::int64_t> flat = {});

// The same, one column after another without vectors: what toBytes() must give.
void toBytesOneByOne(const std::uint8_t* row, int texels, const int* from, const int* weight, int n,
                     std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

// One channel's rows of floats for each column.
struct Channels {
  float* red;
  float* green;
  float* blue;
};

// For each of the `n` columns, the four texels from `from[x]` on (every one within the row) as
// linear filtering mixes them at `place[x]` in floats of 0…1: the first and second into `west`,
// the second and third into `middle`, the third and fourth into `east`.
void fourToFloats(const std::uint8_t* row, int texels, const int* from, const float* place, int n,
                  const Channels& west, const Channels& middle, const Channels& east);

// The columns fourToFloats() reads made ready once for every row that reads them, as PairColumns
// for pairs.
struct FourColumns {
  static constexpr int kBlock = PairColumns::kBlock;
  struct Block {
    std::array<std::uint16_t, kBlock> at{};
    int first = 0, base = 0, count = 0;
    bool fits = false, half = false;
  };
  int n = 0;
  std::vector<int> from;
  std::vector<float> place;
  std::vector<Block> blocks;

  // For the `n` columns of texels `from[x]` to `from[x] + 3` mixed at `place[x]`.
  void prepare(const int* from, const float* place, int n);
};

// The same for the columns `columns` made ready.
void fourToFloats(const std::uint8_t* row, int texels, const FourColumns& columns, const Channels& west,
                  const Channels& middle, const Channels& east);

// The same one column after another (the compiler's vectors at most): what fourToFloats() must
// give.
void fourToFloatsOneByOne(const std::uint8_t* row, int texels, const int* from, const float* place, int n,
                          const Channels& west, const Channels& middle, const Channels& east);

}  // namespace vx::TexelPairs
