#include "render/GPU/InteriorPlanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "render/GPU/BlurTaps.h"
#include "render/GPU/FlatBlocks.h"
#include "render/GPU/TexelPairs.h"

namespace vx::InteriorPlanes {

namespace {

// The kernel's constants (composite.comp, planesOutput.glsl).
constexpr float kWeightRed = 0.2126f, kWeightGreen = 0.7152f, kWeightBlue = 0.0722f;
constexpr float kLumaFloor = 16.0f, kLumaSpan = 219.0f, kChromaMiddle = 128.0f, kChromaSpan = 224.0f;
constexpr float kBlueDivisor = 1.8556f, kRedDivisor = 1.5748f;
constexpr float kLumaFloor10 = 64.0f, kLumaSpan10 = 876.0f, kChromaMiddle10 = 512.0f, kChromaSpan10 = 896.0f;
constexpr float kLeastSharpening = 0.001f;
// Filtered rows kept: the sharpening reads four source rows a canvas row, and the next canvas row
// at most one further down.
constexpr std::size_t kKeptRows = 6;

// The loops below are written for the compiler to vectorise (this file is built with -O3): one
// channel at a time, no branch, truncation in place of floor() for values known to be positive.
// The wider vectors are chosen when the program starts, where the processor has them.
#define VX_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

// The texture unit's bilinear read of an 8-bit picture, as a software rasteriser (llvmpipe) makes
// it: 8 bits of place within the cell, each step rounded to a byte (half up). Held in floats that
// are whole.
constexpr int kPlaceBits = 8, kPlaceHalf = 1 << (kPlaceBits - 1), kPlaceMask = (1 << kPlaceBits) - 1;
constexpr int kRounding = kPlaceHalf;

float saturate(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

// Two BGRA texels mixed channel by channel at `f`, in linear-filtering's order.
[[gnu::always_inline]] inline void mixTexels(std::uint32_t a, std::uint32_t b, float f, float& red,
                                             float& green, float& blue) {
  constexpr float kByte = 1.0f / 255.0f;
  red = mix(static_cast<float>((a >> 16) & 0xFF) * kByte, static_cast<float>((b >> 16) & 0xFF) * kByte, f);
  green = mix(static_cast<float>((a >> 8) & 0xFF) * kByte, static_cast<float>((b >> 8) & 0xFF) * kByte, f);
  blue = mix(static_cast<float>(a & 0xFF) * kByte, static_cast<float>(b & 0xFF) * kByte, f);
}
// floor(saturate(x) · 255 + ½): the value rounded is at least ½.
inline std::uint8_t toByte(float x) {
  return static_cast<std::uint8_t>(static_cast<int>(std::min(std::max(x, 0.0f), 1.0f) * 255.0f + 0.5f));
}
// A code of the planes, floor(x + ½), for x within the planes' range (16…240).
inline std::uint8_t code(float x) { return static_cast<std::uint8_t>(static_cast<int>(x + 0.5f)); }

// Along one axis, for each canvas pixel of the area: the texel coordinate the kernel samples
// (uv · texels − ½, its cell the floor and its place the fraction), as the kernel works it out.
struct Axis {
  std::vector<int> cell;
  std::vector<float> place;
  // The same as the texture unit finds them: coordinates in 256ths of a texel, rounded.
  std::vector<int> unitCell;
  std::vector<int> unitWeight;
};

// `offset` moves the point read in the picture (one of the motion blur's taps). Processors with
// SSE4.1 round in an instruction of their own where others call the library; no clone has fused
// products, which would round the coordinates differently.
__attribute__((target_clones("arch=x86-64-v2", "default"))) void mapAxis(
    int first, int count, float contentOrigin, float contentSize, float zoomCentre, float zoom,
    float cropOrigin, float cropSize, int texels, Axis& axis, float offset = 0.0f) {
  axis.cell.resize(static_cast<std::size_t>(count));
  axis.place.resize(static_cast<std::size_t>(count));
  axis.unitCell.resize(static_cast<std::size_t>(count));
  axis.unitWeight.resize(static_cast<std::size_t>(count));
  const float scaled = static_cast<float>(texels * (1 << kPlaceBits));
  for (int i = 0; i < count; ++i) {
    const float px = static_cast<float>(first + i) + 0.5f;
    const float local = (px - contentOrigin) / contentSize;
    const float s = zoomCentre + (local - 0.5f) / zoom + offset;
    const float uv = cropOrigin + saturate(s) * cropSize;
    const float p = uv * static_cast<float>(texels) - 0.5f;
    const float whole = std::floor(p);
    axis.cell[static_cast<std::size_t>(i)] = static_cast<int>(whole);
    axis.place[static_cast<std::size_t>(i)] = p - whole;
    const int fixed = static_cast<int>(std::nearbyint(uv * scaled)) - kPlaceHalf;
    axis.unitCell[static_cast<std::size_t>(i)] = fixed >> kPlaceBits;
    axis.unitWeight[static_cast<std::size_t>(i)] = fixed & kPlaceMask;
  }
}

// One source row filtered across at every canvas column: its cell's two texels (`middle`), and
// for the sharpening the pairs left and right of them (`west`, `east`); red, green, blue apart.
struct FilteredRow {
  int source = -1;
  std::uint64_t used = 0;
  std::array<std::vector<float>, 3> middle, west, east;
  // Without the sharpening: the cell's two texels as the texture unit mixes them, a byte each.
  std::array<std::vector<std::uint8_t>, 3> unit;
  // The blocks of columns whose texels of the row are all of one colour (FlatBlocks).
  std::vector<std::int64_t> flat;
};

struct Columns {
  // The texels at cell − 1, cell, cell + 1 and cell + 2, each held on the edge.
  std::array<std::vector<int>, 4> texel;
  std::vector<float> place;
  // The texture unit's place within the cell, in 256ths (without the sharpening).
  std::vector<int> weight;
  // The columns from `pairsFrom` to `pairsTo` read four texels side by side.
  int pairsFrom = 0, pairsTo = 0;
  // Those columns' pairs (without the sharpening) or fours (with it) made ready for every row.
  TexelPairs::PairColumns pairs;
  TexelPairs::FourColumns fours;
  // The texels each block of columns reads; empty where no block is filled.
  FlatBlocks::Texels blocks;
};

// A picture's pixel as one word (blue in the low byte), read where the bytes lie.
using PixelWord = std::uint32_t __attribute__((may_alias));

// The row's texels `from` and `to` mixed at `place`, for every canvas column, each channel apart:
// one read of a whole pixel for all three.
VX_VECTOR_CLONES
void filterAcross(const PixelWord* __restrict row, const int* __restrict from, const int* __restrict to,
                  const float* __restrict place, int n, float* __restrict red, float* __restrict green,
                  float* __restrict blue) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t a = row[from[x]], b = row[to[x]];
    mixTexels(a, b, place[x], red[x], green[x], blue[x]);
  }
}

inline int lerpByte(int a, int b, int weight) { return a + ((weight * (b - a) + kRounding) >> kPlaceBits); }

// Two BGRA texels mixed channel by channel at `weight` 256ths, to bytes.
[[gnu::always_inline]] inline void lerpTexels(std::uint32_t a, std::uint32_t b, int weight, std::uint8_t& red,
                                              std::uint8_t& green, std::uint8_t& blue) {
  red = static_cast<std::uint8_t>(
      lerpByte(static_cast<int>((a >> 16) & 0xFF), static_cast<int>((b >> 16) & 0xFF), weight));
  green = static_cast<std::uint8_t>(
      lerpByte(static_cast<int>((a >> 8) & 0xFF), static_cast<int>((b >> 8) & 0xFF), weight));
  blue = static_cast<std::uint8_t>(lerpByte(static_cast<int>(a & 0xFF), static_cast<int>(b & 0xFF), weight));
}

VX_VECTOR_CLONES
void filterAcrossToBytes(const PixelWord* __restrict row, const int* __restrict from,
                         const int* __restrict to, const int* __restrict weight, int n,
                         std::uint8_t* __restrict red, std::uint8_t* __restrict green,
                         std::uint8_t* __restrict blue) {
  for (int x = 0; x < n; ++x) {
    const std::uint32_t a = row[from[x]], b = row[to[x]];
    lerpTexels(a, b, weight[x], red[x], green[x], blue[x]);
  }
}

using KeptRows = std::array<FilteredRow, kKeptRows>;

// The blocks of a row's columns of pairs from column `first` on, as FlatBlocks found them for the
// row's blocks from column 0: none where the two grids do not meet.
std::span<const std::int64_t> pairsFlat(const std::vector<std::int64_t>& flat, int first) {
  if (flat.empty() || first % FlatBlocks::kColumns != 0) return {};
  const auto skipped = std::min(static_cast<std::size_t>(first / FlatBlocks::kColumns), flat.size());
  return std::span<const std::int64_t>(flat).subspan(skipped);
}

class RowFilter {
 public:
  // `kept` holds rows of an earlier picture, if any: none of them is read.
  RowFilter(const PixelBuffer& screen, const Columns& columns, bool sharpens, KeptRows& kept)
      : screen_(screen), columns_(columns), sharpens_(sharpens), kept_(kept) {
    for (FilteredRow& row : kept_) {
      row.source = -1;
      row.used = 0;
    }
  }

  const FilteredRow& row(int source) {
    source = std::clamp(source, 0, screen_.height - 1);
    ++clock_;
    FilteredRow* oldest = &kept_[0];
    for (FilteredRow& kept : kept_) {
      if (kept.source == source) {
        kept.used = clock_;
        return kept;
      }
      if (kept.used < oldest->used) oldest = &kept;
    }
    fill(*oldest, source);
    oldest->used = clock_;
    return *oldest;
  }

 private:
  void fill(FilteredRow& row, int source) {
    const auto* words = reinterpret_cast<const PixelWord*>(
        screen_.bytes.data() + static_cast<std::size_t>(source) * screen_.bytesPerRow);
    const bool flats = !columns_.blocks.first.empty();
    if (!flats) row.flat.clear();
    // The bytes' blocks of one colour are filled rather than mixed; the floats' are worked out,
    // the blocks looked for once the row's texels are in the cache.
    if (flats && !sharpens_) FlatBlocks::ofRow(words, columns_.blocks, row.flat);
    filter(row, source);
    if (flats && sharpens_) FlatBlocks::ofRow(words, columns_.blocks, row.flat);
  }

  void filter(FilteredRow& row, int source) {
    row.source = source;
    const int n = static_cast<int>(columns_.place.size());
    const auto* words = reinterpret_cast<const PixelWord*>(
        screen_.bytes.data() + static_cast<std::size_t>(source) * screen_.bytesPerRow);
    const auto& t = columns_.texel;
    // The columns held on the picture's edges read a texel twice; between them the four texels
    // of a column lie side by side and are read as one run.
    const int first = columns_.pairsFrom, end = columns_.pairsTo;
    const float* place = columns_.place.data();
    const auto edges = [&](const std::vector<int>& from, const std::vector<int>& to,
                           std::array<std::vector<float>, 3>& into) {
      for (auto& channel : into) channel.resize(static_cast<std::size_t>(n));
      float* c[] = {into[0].data(), into[1].data(), into[2].data()};
      filterAcross(words, from.data(), to.data(), place, first, c[0], c[1], c[2]);
      filterAcross(words, from.data() + end, to.data() + end, place + end, n - end, c[0] + end, c[1] + end,
                   c[2] + end);
    };
    const auto run = [&](std::array<std::vector<float>, 3>& into) {
      return TexelPairs::Channels{into[0].data() + first, into[1].data() + first, into[2].data() + first};
    };
    if (!sharpens_) {
      for (auto& channel : row.unit) channel.resize(static_cast<std::size_t>(n));
      std::uint8_t* c[] = {row.unit[0].data(), row.unit[1].data(), row.unit[2].data()};
      const int* weight = columns_.weight.data();
      filterAcrossToBytes(words, t[1].data(), t[2].data(), weight, first, c[0], c[1], c[2]);
      TexelPairs::toBytes(reinterpret_cast<const std::uint8_t*>(words), screen_.width, columns_.pairs,
                          c[0] + first, c[1] + first, c[2] + first, pairsFlat(row.flat, first));
      filterAcrossToBytes(words, t[1].data() + end, t[2].data() + end, weight + end, n - end, c[0] + end,
                          c[1] + end, c[2] + end);
      return;
    }
    edges(t[1], t[2], row.middle);
    edges(t[0], t[1], row.west);
    edges(t[2], t[3], row.east);
    TexelPairs::fourToFloats(reinterpret_cast<const std::uint8_t*>(words), screen_.width, columns_.fours,
                             run(row.west), run(row.middle), run(row.east));
  }

  const PixelBuffer& screen_;
  const Columns& columns_;
  bool sharpens_;
  std::uint64_t clock_ = 0;
  KeptRows& kept_;
};

// One canvas row's colours rounded to bytes, red, green, blue apart.
struct ByteRow {
  std::array<std::vector<std::uint8_t>, 3> channel;
  // The blocks of columns filled with one colour (FlatBlocks), each that colour; empty where none
  // was looked for.
  std::vector<std::int64_t> flat;
  void resize(std::size_t n) {
    for (auto& c : channel) c.resize(n);
  }
};

VX_VECTOR_CLONES
void bilinearChannel(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, int weight, int n,
                     std::uint8_t* __restrict out) {
  for (int x = 0; x < n; ++x) out[x] = static_cast<std::uint8_t>(lerpByte(a[x], b[x], weight));
}

// A run of a canvas row's columns whose texels all hold `colour`: its bytes, whatever reads them.
void fillRun(int x, int count, std::uint32_t colour, ByteRow& out) {
  const std::uint8_t bytes[] = {FlatBlocks::red(colour), FlatBlocks::green(colour), FlatBlocks::blue(colour)};
  for (int c = 0; c < 3; ++c) std::fill_n(out.channel[c].data() + x, count, bytes[c]);
}

// With `flats`, the blocks of columns flat in one colour in every row read are filled with it, and
// noted in `out`.
void bilinearRow(const FilteredRow& top, const FilteredRow& bottom, int weight, ByteRow& out, bool flats) {
  const int n = static_cast<int>(top.unit[0].size());
  const auto work = [&](int x, int count) {
    for (int c = 0; c < 3; ++c)
      bilinearChannel(top.unit[c].data() + x, bottom.unit[c].data() + x, weight, count,
                      out.channel[c].data() + x);
  };
  out.flat.clear();
  if (!flats) return work(0, n);
  const std::vector<std::int64_t>* rows[] = {&top.flat, &bottom.flat};
  FlatBlocks::inAll(rows, out.flat);
  FlatBlocks::byRuns(
      out.flat, n, [&](int x, int count, std::uint32_t colour) { fillRun(x, count, colour, out); }, work);
}

// The kernel's sharpenedFrom() for one channel: the point and the four a texel around it,
// filtered from the rows above (m0) to below (m3) the cell's, the result held within their range.
VX_VECTOR_CLONES
void sharpenedChannel(const float* __restrict m0, const float* __restrict m1, const float* __restrict m2,
                      const float* __restrict m3, const float* __restrict w0, const float* __restrict w1,
                      const float* __restrict e0, const float* __restrict e1, float fy, float amount, int n,
                      std::uint8_t* __restrict out) {
  for (int x = 0; x < n; ++x) {
    const float c = mix(m1[x], m2[x], fy);
    const float no = mix(m0[x], m1[x], fy);
    const float so = mix(m2[x], m3[x], fy);
    const float we = mix(w0[x], w1[x], fy);
    const float ea = mix(e0[x], e1[x], fy);
    const float lo = std::min(c, std::min(std::min(no, so), std::min(ea, we)));
    const float hi = std::max(c, std::max(std::max(no, so), std::max(ea, we)));
    out[x] = toByte(std::min(std::max(c + (c - (no + so + ea + we) * 0.25f) * amount, lo), hi));
  }
}

void sharpenedRow(const FilteredRow& above, const FilteredRow& upper, const FilteredRow& lower,
                  const FilteredRow& below, float fy, float amount, ByteRow& out, bool flats) {
  const int n = static_cast<int>(upper.middle[0].size());
  const auto work = [&](int x, int count) {
    for (int c = 0; c < 3; ++c) {
      sharpenedChannel(above.middle[c].data() + x, upper.middle[c].data() + x, lower.middle[c].data() + x,
                       below.middle[c].data() + x, upper.west[c].data() + x, lower.west[c].data() + x,
                       upper.east[c].data() + x, lower.east[c].data() + x, fy, amount, count,
                       out.channel[c].data() + x);
    }
  };
  out.flat.clear();
  if (!flats) return work(0, n);
  const std::vector<std::int64_t>* rows[] = {&above.flat, &upper.flat, &lower.flat, &below.flat};
  FlatBlocks::inAll(rows, out.flat);
  FlatBlocks::byRuns(
      out.flat, n, [&](int x, int count, std::uint32_t colour) { fillRun(x, count, colour, out); }, work);
}

// One canvas row read texel for texel from source row `sourceRow`, at the texels `columns` give.
void exactRow(const PixelBuffer& screen, int sourceRow, const std::vector<int>& columns, ByteRow& out) {
  out.flat.clear();
  const std::uint8_t* bytes =
      screen.bytes.data() +
      static_cast<std::size_t>(std::clamp(sourceRow, 0, screen.height - 1)) * screen.bytesPerRow;
  for (std::size_t x = 0; x < columns.size(); ++x) {
    const std::uint8_t* t = bytes + 4 * columns[x];
    out.channel[0][x] = t[2];
    out.channel[1][x] = t[1];
    out.channel[2][x] = t[0];
  }
}

inline float luma(float r, float g, float b) { return r * kWeightRed + g * kWeightGreen + b * kWeightBlue; }

VX_VECTOR_CLONES
void lumaRow(const std::uint8_t* __restrict r, const std::uint8_t* __restrict g,
             const std::uint8_t* __restrict b, int n, std::uint8_t* __restrict out) {
  constexpr float kByte = 1.0f / 255.0f;
  for (int x = 0; x < n; ++x)
    out[x] = code(kLumaFloor + kLumaSpan * luma(r[x] * kByte, g[x] * kByte, b[x] * kByte));
}

// One channel's mean over the 2 × 2 blocks of two rows, in the order the kernel adds them.
VX_VECTOR_CLONES
void blockMeans(const std::uint8_t* __restrict upper, const std::uint8_t* __restrict lower, int blocks,
                float* __restrict out) {
  constexpr float kByte = 1.0f / 255.0f;
  for (int x = 0; x < blocks; ++x) {
    float sum = upper[2 * x] * kByte;
    sum += upper[2 * x + 1] * kByte;
    sum += lower[2 * x] * kByte;
    sum += lower[2 * x + 1] * kByte;
    out[x] = sum / 4.0f;
  }
}

VX_VECTOR_CLONES
void chromaRow(const float* __restrict r, const float* __restrict g, const float* __restrict b, int blocks,
               std::uint8_t* __restrict cb, std::uint8_t* __restrict cr) {
  for (int x = 0; x < blocks; ++x) {
    const float y = luma(r[x], g[x], b[x]);
    cb[x] = code(kChromaMiddle + kChromaSpan * (b[x] - y) / kBlueDivisor);
    cr[x] = code(kChromaMiddle + kChromaSpan * (r[x] - y) / kRedDivisor);
  }
}

// A 10-bit code, floor(x + ½), for x within the planes' range (64…960).
inline std::uint16_t code10(float x) { return static_cast<std::uint16_t>(static_cast<int>(x + 0.5f)); }

VX_VECTOR_CLONES
void lumaRow10(const std::uint8_t* __restrict r, const std::uint8_t* __restrict g,
               const std::uint8_t* __restrict b, int n, std::uint16_t* __restrict out) {
  constexpr float kByte = 1.0f / 255.0f;
  for (int x = 0; x < n; ++x)
    out[x] = code10(kLumaFloor10 + kLumaSpan10 * luma(r[x] * kByte, g[x] * kByte, b[x] * kByte));
}

// The chroma of each pair of pixels side by side: their mean, in the order the kernel adds them.
VX_VECTOR_CLONES
void chromaRow10(const std::uint8_t* __restrict r, const std::uint8_t* __restrict g,
                 const std::uint8_t* __restrict b, int pairs, std::uint16_t* __restrict cb,
                 std::uint16_t* __restrict cr) {
  constexpr float kByte = 1.0f / 255.0f;
  for (int x = 0; x < pairs; ++x) {
    const float red = (r[2 * x] * kByte + r[2 * x + 1] * kByte) / 2.0f;
    const float green = (g[2 * x] * kByte + g[2 * x + 1] * kByte) / 2.0f;
    const float blue = (b[2 * x] * kByte + b[2 * x + 1] * kByte) / 2.0f;
    const float y = luma(red, green, blue);
    cb[x] = code10(kChromaMiddle10 + kChromaSpan10 * (blue - y) / kBlueDivisor);
    cr[x] = code10(kChromaMiddle10 + kChromaSpan10 * (red - y) / kRedDivisor);
  }
}

// Columns `x` to `x` + `count` (both even) of two canvas rows into their luma rows and one row of
// chroma, as storePlanesBlock() stores them.
void storeRun(const ByteRow& upper, const ByteRow& lower, int x, int count, std::uint8_t* lumaUpper,
              std::uint8_t* lumaLower, std::uint8_t* cb, std::uint8_t* cr,
              std::array<std::vector<float>, 3>& means) {
  const auto at = static_cast<std::size_t>(x);
  const auto channel = [&](const ByteRow& row, int c) { return row.channel[c].data() + at; };
  lumaRow(channel(upper, 0), channel(upper, 1), channel(upper, 2), count, lumaUpper + at);
  lumaRow(channel(lower, 0), channel(lower, 1), channel(lower, 2), count, lumaLower + at);
  for (int c = 0; c < 3; ++c) {
    if (means[c].size() < static_cast<std::size_t>(count / 2))
      means[c].resize(static_cast<std::size_t>(count / 2));
    blockMeans(channel(upper, c), channel(lower, c), count / 2, means[c].data());
  }
  chromaRow(means[0].data(), means[1].data(), means[2].data(), count / 2, cb + at / 2, cr + at / 2);
}

// Whether every pixel of columns `x` to `x` + `count` of both rows holds `colour`.
bool holdsColour(const ByteRow& upper, const ByteRow& lower, int x, int count, std::uint32_t colour) {
  const std::uint8_t bytes[] = {FlatBlocks::red(colour), FlatBlocks::green(colour), FlatBlocks::blue(colour)};
  std::uint32_t differ = 0;
  for (int c = 0; c < 3; ++c) {
    const std::uint8_t* a = upper.channel[c].data() + x;
    const std::uint8_t* b = lower.channel[c].data() + x;
    for (int i = 0; i < count; ++i)
      differ |= static_cast<std::uint32_t>((a[i] ^ bytes[c]) | (b[i] ^ bytes[c]));
  }
  return differ == 0;
}

// The planes' codes of pixels of one colour, found as storeRun() finds them, for the last few
// colours met: a row's flat blocks are mostly of a handful.
class FlatCodes {
 public:
  struct Codes {
    std::int64_t colour = FlatBlocks::kNotFlat;
    std::uint8_t luma = 0, cb = 0, cr = 0;
  };

  const Codes& of(std::uint32_t colour, std::array<std::vector<float>, 3>& means) {
    for (const Codes& codes : kept_) {
      if (codes.colour == static_cast<std::int64_t>(colour)) return codes;
    }
    // A run as long as the loops' vectors, so that its codes come from the same instructions as a
    // row's.
    constexpr int kPixels = 2 * FlatBlocks::kColumns;
    pixels_.resize(kPixels);
    fillRun(0, kPixels, colour, pixels_);
    std::array<std::uint8_t, kPixels> luma{};
    std::array<std::uint8_t, kPixels / 2> cb{}, cr{};
    storeRun(pixels_, pixels_, 0, kPixels, luma.data(), luma.data(), cb.data(), cr.data(), means);
    Codes& codes = kept_[next_];
    next_ = (next_ + 1) % kept_.size();
    codes = {static_cast<std::int64_t>(colour), luma[0], cb[0], cr[0]};
    return codes;
  }

 private:
  std::array<Codes, 8> kept_{};
  std::size_t next_ = 0;
  ByteRow pixels_;
};

// Two canvas rows into their luma rows and one row of chroma, as storePlanesBlock() stores them;
// with `flats`, each block both rows filled with one colour stored as its codes, unless something
// was drawn over it (`drawnOver`: looked at again).
void storeRows(const ByteRow& upper, const ByteRow& lower, std::uint8_t* lumaUpper, std::uint8_t* lumaLower,
               std::uint8_t* cb, std::uint8_t* cr, std::array<std::vector<float>, 3>& means, FlatCodes* flats,
               bool drawnOver) {
  const int n = static_cast<int>(upper.channel[0].size());
  const int blocks = static_cast<int>(std::min(upper.flat.size(), lower.flat.size()));
  if (!flats || blocks == 0) return storeRun(upper, lower, 0, n, lumaUpper, lumaLower, cb, cr, means);
  // The colour of block `b` in both rows, or kNotFlat.
  const auto colourOf = [&](int b) {
    const std::int64_t colour = upper.flat[static_cast<std::size_t>(b)];
    if (colour == FlatBlocks::kNotFlat || lower.flat[static_cast<std::size_t>(b)] != colour)
      return FlatBlocks::kNotFlat;
    const int x = b * FlatBlocks::kColumns, count = std::min(FlatBlocks::kColumns, n - x);
    if (drawnOver && !holdsColour(upper, lower, x, count, static_cast<std::uint32_t>(colour)))
      return FlatBlocks::kNotFlat;
    return colour;
  };
  int worked = 0;
  for (int b = 0; b < blocks;) {
    const std::int64_t colour = colourOf(b);
    if (colour == FlatBlocks::kNotFlat) {
      ++b;
      continue;
    }
    // The run of blocks of this colour.
    int end = b + 1;
    while (end < blocks && colourOf(end) == colour) ++end;
    const int x = b * FlatBlocks::kColumns, count = std::min(end * FlatBlocks::kColumns, n) - x;
    if (worked < x) storeRun(upper, lower, worked, x - worked, lumaUpper, lumaLower, cb, cr, means);
    const FlatCodes::Codes& codes = flats->of(static_cast<std::uint32_t>(colour), means);
    std::fill_n(lumaUpper + x, count, codes.luma);
    std::fill_n(lumaLower + x, count, codes.luma);
    std::fill_n(cb + x / 2, count / 2, codes.cb);
    std::fill_n(cr + x / 2, count / 2, codes.cr);
    worked = x + count;
    b = end;
  }
  if (worked < n) storeRun(upper, lower, worked, n - worked, lumaUpper, lumaLower, cb, cr, means);
}

// One source row filtered across at every canvas column as the texture unit filters it, a byte
// each channel (red, green, blue apart): the motion blur's taps keep nothing finer.
struct ByteFilteredRow {
  int source = -1;
  std::uint64_t used = 0;
  std::array<std::vector<std::uint8_t>, 3> channel;
  // The blocks of columns whose texels of the row are all of one colour (FlatBlocks).
  std::vector<std::int64_t> flat;
};

// One motion blur tap's bilinear read of the picture (a byte each channel) weighted by
// `tapWeight` and added to the canvas row's sums.
VX_VECTOR_CLONES
void accumulateTap(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b, int weight,
                   float tapWeight, int n, float* __restrict sum) {
  constexpr float kByte = 1.0f / 255.0f;
  for (int x = 0; x < n; ++x) sum[x] += static_cast<float>(lerpByte(a[x], b[x], weight)) * kByte * tapWeight;
}

VX_VECTOR_CLONES
void meanToBytes(const float* __restrict sum, float total, int n, std::uint8_t* __restrict out) {
  for (int x = 0; x < n; ++x) out[x] = toByte(sum[x] / total);
}

// The kernel's motion blur: the picture read at `taps` points along the camera's sweep, each a
// zoom mapping of its own moved by its share of the blur vector, and their weighted mean. The
// taps' mappings are as separable as the plain one's, so each keeps its own filtered rows: the
// two a canvas row reads and the next one down, small enough for all taps' to stay in the cache.
struct BlurTap {
  float weight = 0;
  Axis down;
  std::vector<int> from, to, weightAcross;
  // The columns from `pairsFrom` to `pairsTo` read texels `from` and `from` + 1, made ready for
  // every row.
  int pairsFrom = 0, pairsTo = 0;
  TexelPairs::PairColumns pairs;
  std::array<ByteFilteredRow, 3> kept;
  // The texels each block of columns reads; empty where no block is filled.
  FlatBlocks::Texels blocks;
};

// What BlurredRows works in, kept from one frame to the next.
struct BlurScratch {
  std::vector<BlurTap> taps;
  Axis across;
  std::array<std::vector<float>, 3> sum;
};

class BlurredRows {
 public:
  // `flats`: the blocks flat in one colour in every row the taps read are filled with it.
  BlurredRows(const CompositeUniforms& u, const PixelBuffer& screen, const PixelArea& area, int taps,
              BlurScratch& scratch, bool flats)
      : screen_(screen), taps_(scratch.taps), sum_(scratch.sum) {
    flats = flats && taps == BlurTaps::kCameraTaps;
    const float zoom = std::max(u.zoomScale, 0.0001f);
    const std::size_t n = static_cast<std::size_t>(area.width);
    taps_.resize(static_cast<std::size_t>(taps));
    for (int i = 0; i < taps; ++i) {
      Tap& tap = taps_[static_cast<std::size_t>(i)];
      const float k = static_cast<float>(i) / static_cast<float>(taps - 1) - 0.5f;
      tap.weight = 1.0f - std::abs(k) * 1.2f;
      total_ += tap.weight;
      Axis& across = scratch.across;
      mapAxis(area.x, area.width, u.contentOrigin.x, u.contentSize.x, u.zoomCenter.x, zoom, u.cropOrigin.x,
              u.cropSize.x, screen.width, across, u.blurVector.x * k / zoom);
      mapAxis(area.y, area.height, u.contentOrigin.y, u.contentSize.y, u.zoomCenter.y, zoom, u.cropOrigin.y,
              u.cropSize.y, screen.height, tap.down, u.blurVector.y * k / zoom);
      tap.weightAcross.assign(across.unitWeight.begin(), across.unitWeight.end());
      tap.from.resize(n);
      tap.to.resize(n);
      for (std::size_t x = 0; x < n; ++x) {
        tap.from[x] = std::clamp(across.unitCell[x], 0, screen.width - 1);
        tap.to[x] = std::clamp(across.unitCell[x] + 1, 0, screen.width - 1);
      }
      // The cells grow along the row: those of whole pairs of texels are one run of columns.
      const auto pairs = [&](std::size_t x) { return tap.to[x] == tap.from[x] + 1; };
      std::size_t first = 0;
      while (first < n && !pairs(first)) ++first;
      std::size_t end = first;
      while (end < n && pairs(end)) ++end;
      tap.pairsFrom = static_cast<int>(first);
      tap.pairsTo = static_cast<int>(end);
      tap.pairs.prepare(tap.from.data() + first, tap.weightAcross.data() + first,
                        tap.pairsTo - tap.pairsFrom);
      if (flats) {
        tap.blocks.make(tap.from.data(), tap.to.data(), area.width);
      } else {
        tap.blocks = {};
      }
      for (ByteFilteredRow& kept : tap.kept) {
        kept.source = -1;
        kept.used = 0;
        for (auto& channel : kept.channel) channel.resize(n);
      }
    }
    for (auto& channel : sum_) channel.resize(n);
  }

  void draw(int y, ByteRow& into) {
    const int n = static_cast<int>(sum_[0].size());
    const std::size_t row = static_cast<std::size_t>(y);
    if (taps_.size() == BlurTaps::kCameraTaps) {
      std::array<const ByteFilteredRow*, BlurTaps::kCameraTaps> top, bottom;
      std::array<int, BlurTaps::kCameraTaps> weight;
      std::array<float, BlurTaps::kCameraTaps> tapWeight;
      for (std::size_t i = 0; i < BlurTaps::kCameraTaps; ++i) {
        Tap& tap = taps_[i];
        const int cell = tap.down.unitCell[row];
        top[i] = &filtered(tap, cell);
        bottom[i] = &filtered(tap, cell + 1);
        weight[i] = tap.down.unitWeight[row];
        tapWeight[i] = tap.weight;
      }
      const float total = std::max(total_, 0.0001f);
      const auto work = [&](int x, int count) {
        for (int c = 0; c < 3; ++c) {
          std::array<const std::uint8_t*, BlurTaps::kCameraTaps> a, b;
          for (std::size_t i = 0; i < BlurTaps::kCameraTaps; ++i) {
            a[i] = top[i]->channel[c].data() + x;
            b[i] = bottom[i]->channel[c].data() + x;
          }
          BlurTaps::mean(a.data(), b.data(), weight.data(), tapWeight.data(), total, count,
                         into.channel[c].data() + x);
        }
      };
      into.flat.clear();
      if (taps_[0].blocks.first.empty()) return work(0, n);
      std::array<const std::vector<std::int64_t>*, 2 * BlurTaps::kCameraTaps> read;
      for (std::size_t i = 0; i < BlurTaps::kCameraTaps; ++i) {
        read[2 * i] = &top[i]->flat;
        read[2 * i + 1] = &bottom[i]->flat;
      }
      FlatBlocks::inAll(read, into.flat);
      FlatBlocks::byRuns(
          into.flat, n, [&](int x, int count, std::uint32_t colour) { fillRun(x, count, colour, into); },
          work);
      return;
    }
    into.flat.clear();
    for (auto& channel : sum_) std::fill(channel.begin(), channel.end(), 0.0f);
    for (Tap& tap : taps_) {
      const int cell = tap.down.unitCell[row];
      const ByteFilteredRow& top = filtered(tap, cell);
      const ByteFilteredRow& bottom = filtered(tap, cell + 1);
      for (int c = 0; c < 3; ++c) {
        accumulateTap(top.channel[c].data(), bottom.channel[c].data(), tap.down.unitWeight[row], tap.weight,
                      n, sum_[c].data());
      }
    }
    const float total = std::max(total_, 0.0001f);
    for (int c = 0; c < 3; ++c) meanToBytes(sum_[c].data(), total, n, into.channel[c].data());
  }

 private:
  using Tap = BlurTap;

  const ByteFilteredRow& filtered(Tap& tap, int source) {
    source = std::clamp(source, 0, screen_.height - 1);
    ++clock_;
    ByteFilteredRow* oldest = &tap.kept[0];
    for (ByteFilteredRow& kept : tap.kept) {
      if (kept.source == source) {
        kept.used = clock_;
        return kept;
      }
      if (kept.used < oldest->used) oldest = &kept;
    }
    const auto* words = reinterpret_cast<const PixelWord*>(
        screen_.bytes.data() + static_cast<std::size_t>(source) * screen_.bytesPerRow);
    const int n = static_cast<int>(tap.from.size());
    std::uint8_t* channels[] = {oldest->channel[0].data(), oldest->channel[1].data(),
                                oldest->channel[2].data()};
    if (tap.blocks.first.empty()) {
      oldest->flat.clear();
    } else {
      FlatBlocks::ofRow(words, tap.blocks, oldest->flat);
    }
    // The columns held on the picture's edges read one texel twice; between them both texels are
    // read as one pair.
    filterAcrossToBytes(words, tap.from.data(), tap.to.data(), tap.weightAcross.data(), tap.pairsFrom,
                        channels[0], channels[1], channels[2]);
    TexelPairs::toBytes(reinterpret_cast<const std::uint8_t*>(words), screen_.width, tap.pairs,
                        channels[0] + tap.pairsFrom, channels[1] + tap.pairsFrom, channels[2] + tap.pairsFrom,
                        pairsFlat(oldest->flat, tap.pairsFrom));
    filterAcrossToBytes(words, tap.from.data() + tap.pairsTo, tap.to.data() + tap.pairsTo,
                        tap.weightAcross.data() + tap.pairsTo, n - tap.pairsTo, channels[0] + tap.pairsTo,
                        channels[1] + tap.pairsTo, channels[2] + tap.pairsTo);
    oldest->source = source;
    oldest->used = clock_;
    return *oldest;
  }

  const PixelBuffer& screen_;
  std::vector<Tap>& taps_;
  float total_ = 0;
  std::uint64_t clock_ = 0;
  std::array<std::vector<float>, 3>& sum_;
};

}  // namespace

struct Scratch::Rows {
  ByteRow rows[2];
  std::array<std::vector<float>, 3> means;
  // A row's 10-bit codes, before they are copied into the planes' bytes.
  std::array<std::vector<std::uint16_t>, 3> codes10;
  std::vector<int> texels;
  Axis across, down;
  Columns columns;
  KeptRows filtered;
  BlurScratch blur;
  FlatCodes codes;
};

Scratch::Scratch() : rows_(std::make_unique<Rows>()) {}
Scratch::~Scratch() = default;
Scratch::Scratch(Scratch&&) noexcept = default;
Scratch& Scratch::operator=(Scratch&&) noexcept = default;

namespace {
bool drawsOutput(const CompositeVariant& inside, CompositeVariant::Output output) {
  return inside.pixels == CompositeVariant::Pixels::recordingOnly && !inside.planes &&
         inside.output == output && !inside.loupe;
}
}  // namespace

bool draws(const CompositeVariant& inside) {
  return drawsOutput(inside, CompositeVariant::Output::planes420);
}
bool draws422p10(const CompositeVariant& inside) {
  return drawsOutput(inside, CompositeVariant::Output::planes422p10);
}
bool drawsPicture(const CompositeVariant& inside) {
  return drawsOutput(inside, CompositeVariant::Output::picture);
}

namespace {
bool drawsArea(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
               const PixelArea& area, CompositeVariant::Output output = CompositeVariant::Output::planes420) {
  return drawsOutput(inside, output) && screen.isValid() && screen.bytesPerRow % 4 == 0 && !area.isEmpty() &&
         area.x >= 0 && area.y >= 0 && area.x % 2 == 0 && area.y % 2 == 0 && area.width % 2 == 0 &&
         area.height % 2 == 0 && u.contentSize.x > 0 && u.contentSize.y > 0;
}
}  // namespace

Window Window::from(int x, int y) const {
  const auto across = static_cast<std::size_t>(x), down = static_cast<std::size_t>(y);
  return {luma + down * lumaBytesPerRow + across,
          cb + down / 2 * cbBytesPerRow + across / 2,
          cr + down / 2 * crBytesPerRow + across / 2,
          lumaBytesPerRow,
          cbBytesPerRow,
          crBytesPerRow};
}

Window Planes::resize(int across, int down) {
  const auto n = static_cast<std::size_t>(across);
  width = across;
  height = down;
  luma.resize(n * static_cast<std::size_t>(down));
  cb.resize(n / 2 * static_cast<std::size_t>(down / 2));
  cr.resize(cb.size());
  return {luma.data(), cb.data(), cr.data(), n, n / 2, n / 2};
}

bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, Planes& out, const RowOverlay& over) {
  Scratch scratch;
  return draw(u, inside, screen, area, out, scratch, over);
}

bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, Planes& out, Scratch& scratch, const RowOverlay& over) {
  if (!drawsArea(u, inside, screen, area)) return false;
  return draw(u, inside, screen, area, out.resize(area.width, area.height), scratch, over);
}

namespace {
// `flats`: the blocks whose texels hold one colour are filled with it (FlatBlocks).
// `into10` or `intoPicture`, when given, takes the rows as 4:2:2 10-bit codes or as BGRA bytes in
// place of `into`.
bool drawInto(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
              const PixelArea& area, const Window& into, Scratch& scratch, const RowOverlay& over, bool flats,
              const Window10* into10 = nullptr, const PictureWindow* intoPicture = nullptr) {
  const CompositeVariant::Output output = into10        ? CompositeVariant::Output::planes422p10
                                          : intoPicture ? CompositeVariant::Output::picture
                                                        : CompositeVariant::Output::planes420;
  if (!drawsArea(u, inside, screen, area, output)) return false;
  if (into10        ? !into10->luma || !into10->cb || !into10->cr
      : intoPicture ? !intoPicture->bgra
                    : !into.luma || !into.cb || !into.cr)
    return false;
  const int width = area.width, height = area.height;
  const std::size_t n = static_cast<std::size_t>(width);
  const float zoom = std::max(u.zoomScale, 0.0001f);
  const auto heldAcross = [&](int x) { return std::clamp(x, 0, screen.width - 1); };

  Scratch::Rows& kept = scratch.rows();
  ByteRow(&rows)[2] = kept.rows;
  rows[0].resize(n);
  rows[1].resize(n);
  std::array<std::vector<float>, 3>& means = kept.means;
  const auto store = [&](int y) {
    if (over) {
      for (int k = 0; k < 2; ++k) {
        ByteRow& row = rows[k];
        over(area.x, area.y + y + k, width, row.channel[0].data(), row.channel[1].data(),
             row.channel[2].data());
      }
    }
    if (intoPicture) {
      for (int k = 0; k < 2; ++k) {
        const ByteRow& row = rows[k];
        std::uint8_t* out = intoPicture->bgra + static_cast<std::size_t>(y + k) * intoPicture->bytesPerRow;
        storePictureRow(row.channel[0].data(), row.channel[1].data(), row.channel[2].data(), n, out);
      }
      return;
    }
    if (into10) {
      for (int k = 0; k < 2; ++k) {
        const ByteRow& row = rows[k];
        storeRow10(row.channel[0].data(), row.channel[1].data(), row.channel[2].data(), width, *into10,
                   static_cast<std::size_t>(y + k), kept.codes10);
      }
      return;
    }
    const std::size_t pair = static_cast<std::size_t>(y / 2);
    storeRows(rows[0], rows[1], into.luma + static_cast<std::size_t>(y) * into.lumaBytesPerRow,
              into.luma + static_cast<std::size_t>(y + 1) * into.lumaBytesPerRow,
              into.cb + pair * into.cbBytesPerRow, into.cr + pair * into.crBytesPerRow, means,
              flats ? &kept.codes : nullptr, static_cast<bool>(over));
  };

  // The kernel reads at most this many taps.
  constexpr int kMostTaps = 16;
  if (inside.motionBlur) {
    const int taps = std::min(u.blurTaps, kMostTaps);
    if (taps < 2) return false;
    BlurredRows blurred(u, screen, area, taps, kept.blur, flats);
    for (int y = 0; y < height; y += 2) {
      blurred.draw(y, rows[0]);
      blurred.draw(y + 1, rows[1]);
      store(y);
    }
    return true;
  }

  if (inside.exactFetch) {
    // The kernel's texelShift(): the whole-number offset of a pixel-for-pixel mapping.
    const auto shift = [&](int texels, float cropOrigin, float cropSize, float zoomCentre,
                           float contentOrigin) {
      return static_cast<int>(std::round(
          static_cast<float>(texels) * (cropOrigin + cropSize * (zoomCentre - 0.5f / zoom)) - contentOrigin));
    };
    const int dx = shift(screen.width, u.cropOrigin.x, u.cropSize.x, u.zoomCenter.x, u.contentOrigin.x);
    const int dy = shift(screen.height, u.cropOrigin.y, u.cropSize.y, u.zoomCenter.y, u.contentOrigin.y);
    std::vector<int>& texels = kept.texels;
    texels.resize(n);
    for (int x = 0; x < width; ++x) texels[static_cast<std::size_t>(x)] = heldAcross(area.x + x + dx);
    for (int y = 0; y < height; y += 2) {
      exactRow(screen, area.y + y + dy, texels, rows[0]);
      exactRow(screen, area.y + y + 1 + dy, texels, rows[1]);
      store(y);
    }
    return true;
  }

  // The kernel's sharpenAmount(upscale(), sharpen).
  const float upscale =
      u.zoomScale * u.contentSize.x / std::max(static_cast<float>(screen.width) * u.cropSize.x, 1.0f);
  const float amount = saturate((upscale - 1.0f) * 0.6f) * 1.1f * u.sharpen;
  const bool sharpens = inside.sharpen && amount > kLeastSharpening;

  Axis& across = kept.across;
  Axis& down = kept.down;
  mapAxis(area.x, width, u.contentOrigin.x, u.contentSize.x, u.zoomCenter.x, zoom, u.cropOrigin.x,
          u.cropSize.x, screen.width, across);
  mapAxis(area.y, height, u.contentOrigin.y, u.contentSize.y, u.zoomCenter.y, zoom, u.cropOrigin.y,
          u.cropSize.y, screen.height, down);
  Columns& columns = kept.columns;
  columns.place = across.place;
  columns.weight = across.unitWeight;
  const std::vector<int>& cells = sharpens ? across.cell : across.unitCell;
  for (int k = 0; k < 4; ++k) {
    columns.texel[k].resize(n);
    for (std::size_t x = 0; x < n; ++x) columns.texel[k][x] = heldAcross(cells[x] + k - 1);
  }
  // The cells grow along the row: those clear of the picture's edges are one run of columns.
  const auto clear = [&](std::size_t x) { return columns.texel[3][x] == columns.texel[0][x] + 3; };
  std::size_t first = 0;
  while (first < n && !clear(first)) ++first;
  std::size_t end = first;
  while (end < n && clear(end)) ++end;
  columns.pairsFrom = static_cast<int>(first);
  columns.pairsTo = static_cast<int>(end);
  if (sharpens) {
    columns.fours.prepare(columns.texel[0].data() + first, columns.place.data() + first,
                          columns.pairsTo - columns.pairsFrom);
  } else {
    columns.pairs.prepare(columns.texel[1].data() + first, columns.weight.data() + first,
                          columns.pairsTo - columns.pairsFrom);
  }
  if (flats) {
    const int lowest = sharpens ? 0 : 1, highest = sharpens ? 3 : 2;
    columns.blocks.make(columns.texel[lowest].data(), columns.texel[highest].data(), width);
  } else {
    columns.blocks = {};
  }
  RowFilter filter(screen, columns, sharpens, kept.filtered);
  const auto drawRow = [&](int y, ByteRow& into) {
    const int cell = down.cell[static_cast<std::size_t>(y)];
    const float fy = down.place[static_cast<std::size_t>(y)];
    if (!sharpens) {
      const int unitCell = down.unitCell[static_cast<std::size_t>(y)];
      const FilteredRow& top = filter.row(unitCell);
      const FilteredRow& bottom = filter.row(unitCell + 1);
      bilinearRow(top, bottom, down.unitWeight[static_cast<std::size_t>(y)], into, flats);
      return;
    }
    const FilteredRow& above = filter.row(cell - 1);
    const FilteredRow& upper = filter.row(cell);
    const FilteredRow& lower = filter.row(cell + 1);
    const FilteredRow& below = filter.row(cell + 2);
    sharpenedRow(above, upper, lower, below, fy, amount, into, flats);
  };
  for (int y = 0; y < height; y += 2) {
    drawRow(y, rows[0]);
    drawRow(y + 1, rows[1]);
    store(y);
  }
  return true;
}

}  // namespace

bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const Window& into, Scratch& scratch, const RowOverlay& over) {
  return drawInto(u, inside, screen, area, into, scratch, over, true);
}

VX_VECTOR_CLONES
void storePictureRow(const std::uint8_t* __restrict red, const std::uint8_t* __restrict green,
                     const std::uint8_t* __restrict blue, std::size_t n, std::uint8_t* __restrict out) {
  for (std::size_t x = 0; x < n; ++x) {
    out[4 * x] = blue[x];
    out[4 * x + 1] = green[x];
    out[4 * x + 2] = red[x];
    out[4 * x + 3] = 255;
  }
}

void storeRow10(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue, int n,
                const Window10& into, std::size_t y, std::array<std::vector<std::uint16_t>, 3>& codes) {
  const auto pairs = static_cast<std::size_t>(n / 2);
  codes[0].resize(static_cast<std::size_t>(n));
  codes[1].resize(pairs);
  codes[2].resize(pairs);
  lumaRow10(red, green, blue, n, codes[0].data());
  chromaRow10(red, green, blue, n / 2, codes[1].data(), codes[2].data());
  // Little-endian words, as the planes hold them on this processor.
  std::memcpy(into.luma + y * into.lumaBytesPerRow, codes[0].data(), codes[0].size() * 2);
  std::memcpy(into.cb + y * into.cbBytesPerRow, codes[1].data(), pairs * 2);
  std::memcpy(into.cr + y * into.crBytesPerRow, codes[2].data(), pairs * 2);
}

bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const Window10& into, Scratch& scratch, const RowOverlay& over) {
  return drawInto(u, inside, screen, area, Window{}, scratch, over, true, &into);
}

bool draw(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
          const PixelArea& area, const PictureWindow& into, Scratch& scratch) {
  return drawInto(u, inside, screen, area, Window{}, scratch, {}, true, nullptr, &into);
}

bool drawEveryBlock(const CompositeUniforms& u, const CompositeVariant& inside, const PixelBuffer& screen,
                    const PixelArea& area, Planes& out, Scratch& scratch, const RowOverlay& over) {
  if (!drawsArea(u, inside, screen, area)) return false;
  return drawInto(u, inside, screen, area, out.resize(area.width, area.height), scratch, over, false);
}

}  // namespace vx::InteriorPlanes
