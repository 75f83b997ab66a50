#pragma once
// A picture shrunk to a grid of square colour cells, for telling where one picture of a recording
// differs from another: cheap to make from a decoded frame and small enough to keep.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Util/NormalizedRect.h"

namespace vx {

struct CoarsePicture {
  // Cells along the picture's longer side, at most; a cell is never under 2 pixels a side.
  static constexpr int kLongerSide = 240;
  // A cell whose luma and chroma differ from another's by more than this in all (0…765) has changed.
  static constexpr int kCellChange = 24;

  int width = 0;   // cells
  int height = 0;  // cells
  // Pixels of the picture along a cell's side.
  int cellSide = 0;
  // Y', Cb, Cr of each cell, row by row.
  std::vector<std::uint8_t> cells;

  // The side in pixels of the cells of a picture of `width` × `height`: even, so that a cell
  // holds whole pixels of half-resolution chroma.
  static int cellSideFor(int width, int height);
  // From 8-bit Y'CbCr planes with chroma at half width and height; rows `bytesPerRow` apart.
  static CoarsePicture fromPlanes(std::span<const std::uint8_t> luma, int lumaBytesPerRow,
                                  std::span<const std::uint8_t> cb, int cbBytesPerRow,
                                  std::span<const std::uint8_t> cr, int crBytesPerRow, int width, int height);
  // From BGRA pixels, rows `bytesPerRow` apart.
  static CoarsePicture fromBGRA(std::span<const std::uint8_t> bytes, int bytesPerRow, int width, int height);

  // The cells inside `region` (unit coordinates of the picture, clipped to it) that differ from
  // `other`'s; none for pictures of other grids or an empty region.
  int changedCells(const CoarsePicture& other, NormalizedRect region) const;
  // The changed cells inside `region` that are joined (side by side or corner to corner, through
  // changed cells) to a changed cell inside `seed`: the change that reaches into `seed`.
  int changedCellsReaching(const CoarsePicture& other, NormalizedRect region, NormalizedRect seed) const;

  bool operator==(const CoarsePicture&) const = default;

 private:
  bool isComparable(const CoarsePicture& other) const;
  bool cellChanged(const CoarsePicture& other, int x, int y) const;
};

}  // namespace vx
