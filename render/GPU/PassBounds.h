#pragma once
// The pixels a kernel pass may change, so that a pass drawing a small thing (the pointer, a
// caption, a redaction) runs over its own rectangle instead of the whole picture. Every bound is
// conservative: outside it the pass would leave each pixel exactly as it was. Pure and
// allocation-free.

#include "render/GPU/ShaderTypes.h"

namespace vx {

// A rectangle of whole pixels, rows counted from the top.
struct PixelArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  static constexpr PixelArea whole(int width, int height) { return {0, 0, width, height}; }
  constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelArea&) const = default;
};

namespace PassBounds {

// The pixels whose centres may lie in [x0, x1] × [y0, y1] (picture pixels), with one pixel to
// spare against rounding, inside a picture of the given size.
PixelArea covering(double x0, double y0, double x1, double y1, int width, int height);

// The composite's pixels that the screen picture covers fully, where neither the background nor
// the shadow can show: inside both the picture and its frame's outline, clear of rounded corners
// and of the inset band; nothing when there are none.
PixelArea pictureInterior(const CompositeUniforms& u, int width, int height);

// The pointer and the click effect; the whole picture for the spotlights, which dim all of it.
PixelArea cursor(const CursorUniforms& u, int width, int height);
// The camera bubble with its shadow and border.
PixelArea camera(const CameraUniforms& u, int width, int height);
// A layer's rectangle.
PixelArea blit(const BlitUniforms& u, int width, int height);
// A region pass of any mode but the blur's first: its rectangle; the whole picture for the
// highlight, which dims everything outside it.
PixelArea region(const RegionUniforms& u, int width, int height);
// The blur's pass across: the region's columns on every row the pass down reads.
PixelArea regionAcross(const RegionUniforms& u, int width, int height);

}  // namespace PassBounds
}  // namespace vx
