#include "core/Director/CoarsePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace vx {

namespace {

constexpr int kLeastCellSide = 2;

CoarsePicture emptyGrid(int width, int height) {
  CoarsePicture picture;
  if (width <= 0 || height <= 0) return picture;
  picture.cellSide = CoarsePicture::cellSideFor(width, height);
  picture.width = (width + picture.cellSide - 1) / picture.cellSide;
  picture.height = (height + picture.cellSide - 1) / picture.cellSide;
  picture.cells.assign(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 3,
                       0);
  return picture;
}

// Sums of one plane over the cells of `grid`, whose cells are `side` samples of this plane wide.
void sumPlane(std::span<const std::uint8_t> plane, int bytesPerRow, int planeWidth, int planeHeight, int side,
              int gridWidth, std::vector<std::uint32_t>& sums, std::vector<std::uint32_t>& counts) {
  for (int y = 0; y < planeHeight; ++y) {
    const std::uint8_t* row = plane.data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow;
    const std::size_t cellRow = static_cast<std::size_t>(y / side) * static_cast<std::size_t>(gridWidth);
    for (int cx = 0, x = 0; x < planeWidth; ++cx) {
      const int stop = std::min(x + side, planeWidth);
      std::uint32_t sum = 0;
      for (int i = x; i < stop; ++i) sum += row[i];
      sums[cellRow + static_cast<std::size_t>(cx)] += sum;
      counts[cellRow + static_cast<std::size_t>(cx)] += static_cast<std::uint32_t>(stop - x);
      x = stop;
    }
  }
}

std::uint8_t average(std::uint32_t sum, std::uint32_t count) {
  return count == 0 ? 0 : static_cast<std::uint8_t>((sum + count / 2) / count);
}

bool planeFits(std::span<const std::uint8_t> plane, int bytesPerRow, int width, int height) {
  if (bytesPerRow < width) return false;
  return plane.size() >= static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height - 1) +
                             static_cast<std::size_t>(width);
}

}  // namespace

int CoarsePicture::cellSideFor(int width, int height) {
  const int longer = std::max(width, height);
  const int side = std::max((longer + kLongerSide - 1) / kLongerSide, kLeastCellSide);
  return side + side % 2;
}

CoarsePicture CoarsePicture::fromPlanes(std::span<const std::uint8_t> luma, int lumaBytesPerRow,
                                        std::span<const std::uint8_t> cb, int cbBytesPerRow,
                                        std::span<const std::uint8_t> cr, int crBytesPerRow, int width,
                                        int height) {
  CoarsePicture picture = emptyGrid(width, height);
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  if (picture.cells.empty() || !planeFits(luma, lumaBytesPerRow, width, height) ||
      !planeFits(cb, cbBytesPerRow, chromaWidth, chromaHeight) ||
      !planeFits(cr, crBytesPerRow, chromaWidth, chromaHeight)) {
    return {};
  }
  const std::size_t n = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::vector<std::uint32_t> sums(n), counts(n);
  const auto component = [&](std::span<const std::uint8_t> plane, int bytesPerRow, int w, int h, int side,
                             int offset) {
    std::ranges::fill(sums, 0u);
    std::ranges::fill(counts, 0u);
    sumPlane(plane, bytesPerRow, w, h, side, picture.width, sums, counts);
    for (std::size_t i = 0; i < n; ++i)
      picture.cells[i * 3 + static_cast<std::size_t>(offset)] = average(sums[i], counts[i]);
  };
  component(luma, lumaBytesPerRow, width, height, picture.cellSide, 0);
  component(cb, cbBytesPerRow, chromaWidth, chromaHeight, picture.cellSide / 2, 1);
  component(cr, crBytesPerRow, chromaWidth, chromaHeight, picture.cellSide / 2, 2);
  return picture;
}

CoarsePicture CoarsePicture::fromBGRA(std::span<const std::uint8_t> bytes, int bytesPerRow, int width,
                                      int height) {
  CoarsePicture picture = emptyGrid(width, height);
  if (picture.cells.empty() || !planeFits(bytes, bytesPerRow, width * 4, height)) return {};
  const std::size_t n = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  std::vector<std::uint32_t> b(n), g(n), r(n), counts(n);
  const int side = picture.cellSide;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bytes.data() + static_cast<std::ptrdiff_t>(y) * bytesPerRow;
    const std::size_t cellRow = static_cast<std::size_t>(y / side) * static_cast<std::size_t>(picture.width);
    for (int x = 0; x < width; ++x) {
      const std::size_t cell = cellRow + static_cast<std::size_t>(x / side);
      b[cell] += row[x * 4];
      g[cell] += row[x * 4 + 1];
      r[cell] += row[x * 4 + 2];
      counts[cell] += 1;
    }
  }
  // Full-range BT.601 in whole numbers: only differences between pictures made alike matter.
  for (std::size_t i = 0; i < n; ++i) {
    const int rv = average(r[i], counts[i]), gv = average(g[i], counts[i]), bv = average(b[i], counts[i]);
    const int yv = (77 * rv + 150 * gv + 29 * bv + 128) >> 8;
    picture.cells[i * 3] = static_cast<std::uint8_t>(yv);
    picture.cells[i * 3 + 1] = static_cast<std::uint8_t>(std::clamp(((bv - yv) * 144 >> 8) + 128, 0, 255));
    picture.cells[i * 3 + 2] = static_cast<std::uint8_t>(std::clamp(((rv - yv) * 182 >> 8) + 128, 0, 255));
  }
  return picture;
}

namespace {

// The cells a region in unit coordinates covers, clipped to the grid: [x0, x1) × [y0, y1).
struct CellSpan {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
};

CellSpan spanOf(NormalizedRect region, int width, int height) {
  if (!(region.width > 0) || !(region.height > 0)) return {};
  const auto first = [](double from, int count) {
    return std::clamp(static_cast<int>(std::floor(from * count)), 0, count);
  };
  const auto last = [](double to, int count) {
    return std::clamp(static_cast<int>(std::ceil(to * count)), 0, count);
  };
  return {first(region.x, width), last(region.x + region.width, width), first(region.y, height),
          last(region.y + region.height, height)};
}

}  // namespace

bool CoarsePicture::cellChanged(const CoarsePicture& other, int x, int y) const {
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
  const int difference = std::abs(cells[i] - other.cells[i]) + std::abs(cells[i + 1] - other.cells[i + 1]) +
                         std::abs(cells[i + 2] - other.cells[i + 2]);
  return difference > kCellChange;
}

bool CoarsePicture::isComparable(const CoarsePicture& other) const {
  return width == other.width && height == other.height && cells.size() == other.cells.size() && width > 0;
}

int CoarsePicture::changedCells(const CoarsePicture& other, NormalizedRect region) const {
  if (!isComparable(other)) return 0;
  const CellSpan span = spanOf(region, width, height);
  int changed = 0;
  for (int y = span.y0; y < span.y1; ++y) {
    for (int x = span.x0; x < span.x1; ++x) changed += cellChanged(other, x, y);
  }
  return changed;
}

int CoarsePicture::changedCellsReaching(const CoarsePicture& other, NormalizedRect region,
                                        NormalizedRect seed) const {
  if (!isComparable(other)) return 0;
  const CellSpan span = spanOf(region, width, height);
  const CellSpan seeds = spanOf(seed, width, height);
  if (span.isEmpty() || seeds.isEmpty()) return 0;
  const int spanWidth = span.x1 - span.x0;
  // 0: not looked at, 1: changed and not yet reached, 2: unchanged or reached.
  std::vector<std::uint8_t> state(static_cast<std::size_t>(spanWidth) *
                                  static_cast<std::size_t>(span.y1 - span.y0));
  const auto at = [&](int x, int y) -> std::uint8_t& {
    return state[static_cast<std::size_t>(y - span.y0) * static_cast<std::size_t>(spanWidth) +
                 static_cast<std::size_t>(x - span.x0)];
  };
  for (int y = span.y0; y < span.y1; ++y) {
    for (int x = span.x0; x < span.x1; ++x) at(x, y) = cellChanged(other, x, y) ? 1 : 2;
  }
  std::vector<std::pair<int, int>> reached;
  for (int y = std::max(seeds.y0, span.y0); y < std::min(seeds.y1, span.y1); ++y) {
    for (int x = std::max(seeds.x0, span.x0); x < std::min(seeds.x1, span.x1); ++x) {
      if (at(x, y) != 1) continue;
      at(x, y) = 2;
      reached.emplace_back(x, y);
    }
  }
  for (std::size_t next = 0; next < reached.size(); ++next) {
    const auto [x, y] = reached[next];
    for (int ny = std::max(y - 1, span.y0); ny <= std::min(y + 1, span.y1 - 1); ++ny) {
      for (int nx = std::max(x - 1, span.x0); nx <= std::min(x + 1, span.x1 - 1); ++nx) {
        if (at(nx, ny) != 1) continue;
        at(nx, ny) = 2;
        reached.emplace_back(nx, ny);
      }
    }
  }
  return static_cast<int>(reached.size());
}

}  // namespace vx
