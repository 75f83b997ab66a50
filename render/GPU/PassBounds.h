#pragma once
// The pixels a kernel pass may change, so that a pass drawing a small thing (the pointer, a
// caption, a redaction) runs over its own rectangle instead of the whole picture. Every bound is
// conservative: outside it the pass would leave each pixel exactly as it was. Pure and
// allocation-free.

#include <array>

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

// The composite's pixels where the recording alone shows: inside both the picture and its frame's
// outline, clear of rounded corners, the border, the inset band and the phone's island, so that
// neither the background, the shadow nor the frame can show. A cross: the middle at full height
// between the rounded corners, and the sides beside it below and above them; nothing when the
// middle is empty.
struct PictureInterior {
  PixelArea middle;
  PixelArea left;
  PixelArea right;

  bool isEmpty() const { return middle.isEmpty(); }
  std::array<PixelArea, 3> parts() const { return {middle, left, right}; }
  // The smallest rectangle around all three.
  PixelArea bounds() const {
    const int x0 = left.isEmpty() ? middle.x : left.x;
    const int x1 = right.isEmpty() ? middle.x + middle.width : right.x + right.width;
    return {x0, middle.y, x1 - x0, middle.height};
  }
};
PictureInterior pictureInterior(const CompositeUniforms& u, int width, int height);
// The composite's pixels that may show the recording (the loupe's glass aside): the picture's
// outline with its anti-aliased edge, within the content for a device frame or the inset band.
// Outside it the composite draws the background, the shadow and the frame alone.
PixelArea recordingReach(const CompositeUniforms& u, int width, int height);

// The texels of a `texelsAcross` × `texelsDown` recording that the composite may read for the
// pixels of `canvas`: where it maps them into the picture, widened by the filters' reach and the
// motion blur's; all of them where the loupe shows, which reads around its own centre.
PixelArea recordingTexels(const CompositeUniforms& u, const PixelArea& canvas, int texelsAcross,
                          int texelsDown);

// The parts of `outer` around `inner` (which lies within it): the rows above and below it across
// the whole of `outer`, then the columns left and right of it; empty parts where they touch.
std::array<PixelArea, 4> around(const PixelArea& outer, const PixelArea& inner);
bool contains(const PixelArea& outer, const PixelArea& inner);
// The parts of `outer` around an interior within it (some of them empty).
std::array<PixelArea, 10> aroundInterior(const PixelArea& outer, const PictureInterior& interior);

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
