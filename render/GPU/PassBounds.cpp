#include "render/GPU/PassBounds.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/GPU/RegionEffect.h"

namespace vx::PassBounds {

namespace {

// Indexes the kernels use for the spotlight click effect and the spotlight pointer style.
constexpr int kSpotlightClick = 4;
constexpr int kSpotlightStyle = 6;

struct Box {
  double x0, y0, x1, y1;
  Box merged(const Box& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

Box around(double cx, double cy, double reach) { return {cx - reach, cy - reach, cx + reach, cy + reach}; }

PixelArea areaOf(const Box& b, int width, int height) {
  return covering(b.x0, b.y0, b.x1, b.y1, width, height);
}

int clampedFloor(double v, int lo, int hi) {
  if (!(v > lo)) return lo;  // NaN too
  if (v > hi) return hi;
  return static_cast<int>(std::floor(v));
}

int clampedCeil(double v, int lo, int hi) {
  if (!(v < hi)) return hi;  // NaN too
  if (v < lo) return lo;
  return static_cast<int>(std::ceil(v));
}

}  // namespace

PixelArea covering(double x0, double y0, double x1, double y1, int width, int height) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  // A pixel's centre is at index + 0.5; one more pixel on each side absorbs float rounding in the
  // kernels' own comparisons.
  const int left = clampedFloor(x0 - 1.5, 0, width);
  const int top = clampedFloor(y0 - 1.5, 0, height);
  const int right = clampedCeil(x1 + 1.5, 0, width);
  const int bottom = clampedCeil(y1 + 1.5, 0, height);
  return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

PictureInterior pictureInterior(const CompositeUniforms& u, int width, int height) {
  constexpr std::int32_t kNoFrame = 0, kPhone = 5, kInsetBand = 7;
  const double halfWidth = u.clipSize.x * 0.5, halfHeight = u.clipSize.y * 0.5;
  const double outer = u.frameMode == kNoFrame ? u.cornerRadius : std::max(u.frameRadius, u.cornerRadius);
  double radius = std::min(outer, std::min(halfWidth, halfHeight));
  if (u.frameMode == kInsetBand) radius = std::max(radius, static_cast<double>(u.innerRadius));
  radius = std::max(radius, 0.0);
  // Two pixels in from every edge the kernel's signed distance is below -1, where the picture's
  // coverage is whole; a border reaches one pixel beyond its half width.
  double edge = 2;
  if (u.borderWidth > 0.05f) edge = std::max(edge, u.borderWidth * 0.5 + 2);
  const double left = std::max<double>(u.clipOrigin.x, u.contentOrigin.x) + edge;
  double top = std::max<double>(u.clipOrigin.y, u.contentOrigin.y) + edge;
  const double right =
      std::min<double>(u.clipOrigin.x + u.clipSize.x, u.contentOrigin.x + u.contentSize.x) - edge;
  const double bottom =
      std::min<double>(u.clipOrigin.y + u.clipSize.y, u.contentOrigin.y + u.contentSize.y) - edge;
  // The island over the top of the recording: i × 0.95 below the content's top, i high.
  const double islandBottom =
      u.frameMode == kPhone ? u.contentOrigin.y + u.frameInset.y * 0.62 * 1.45 + 2 : top;
  // Pixels whose centres (index + 0.5) lie in [x0, x1] × [y0, y1].
  const auto pixels = [&](double x0, double y0, double x1, double y1) -> PixelArea {
    const int i0 = clampedCeil(x0 - 0.5, 0, width), j0 = clampedCeil(y0 - 0.5, 0, height);
    const int i1 = clampedFloor(x1 - 0.5, -1, width - 1), j1 = clampedFloor(y1 - 0.5, -1, height - 1);
    if (i1 < i0 || j1 < j0) return {};
    return {i0, j0, i1 - i0 + 1, j1 - j0 + 1};
  };
  // The rounded corners cut into the box only within `radius` of two of its sides: between them
  // the picture reaches the box's straight edges.
  PictureInterior interior;
  interior.middle = pixels(left + radius, std::max(top, islandBottom), right - radius, bottom);
  if (interior.middle.isEmpty()) return {};
  const double sideTop = std::max(top + radius, islandBottom), sideBottom = bottom - radius;
  const PixelArea& m = interior.middle;
  const PixelArea leftSide = pixels(left, sideTop, m.x - 0.5, sideBottom);
  const PixelArea rightSide = pixels(m.x + m.width + 0.5, sideTop, right, sideBottom);
  // Beside the middle's rows only, so that the three make a cross.
  const auto within = [&](const PixelArea& side) {
    const int y0 = std::max(side.y, m.y), y1 = std::min(side.y + side.height, m.y + m.height);
    return side.isEmpty() || y1 <= y0 ? PixelArea{} : PixelArea{side.x, y0, side.width, y1 - y0};
  };
  interior.left = within(leftSide);
  interior.right = within(rightSide);
  return interior;
}

std::array<PixelArea, 10> aroundInterior(const PixelArea& outer, const PictureInterior& interior) {
  const PixelArea& m = interior.middle;
  const auto rows = around(outer, m);
  // The columns beside the middle, less the side parts within them.
  const auto columnLess = [](const PixelArea& column, const PixelArea& side) {
    std::array<PixelArea, 4> parts{column, {}, {}, {}};
    if (!side.isEmpty() && !column.isEmpty()) parts = around(column, side);
    return parts;
  };
  const auto leftParts = columnLess(rows[2], interior.left);
  const auto rightParts = columnLess(rows[3], interior.right);
  std::array<PixelArea, 10> parts{rows[0], rows[1]};
  std::copy(leftParts.begin(), leftParts.end(), parts.begin() + 2);
  std::copy(rightParts.begin(), rightParts.end(), parts.begin() + 6);
  return parts;
}

PixelArea recordingReach(const CompositeUniforms& u, int width, int height) {
  constexpr std::int32_t kNoFrame = 0;
  // The picture's coverage is above nothing only within a pixel of its outline.
  double x0 = u.clipOrigin.x - 1.0, y0 = u.clipOrigin.y - 1.0;
  double x1 = u.clipOrigin.x + u.clipSize.x + 1.0, y1 = u.clipOrigin.y + u.clipSize.y + 1.0;
  if (u.frameMode != kNoFrame) {
    // Around the content a frame is drawn in its place.
    x0 = std::max<double>(x0, u.contentOrigin.x);
    y0 = std::max<double>(y0, u.contentOrigin.y);
    x1 = std::min<double>(x1, u.contentOrigin.x + u.contentSize.x);
    y1 = std::min<double>(y1, u.contentOrigin.y + u.contentSize.y);
  }
  if (!(x0 < x1) || !(y0 < y1)) return {};
  return covering(x0, y0, x1, y1, width, height);
}

PixelArea recordingTexels(const CompositeUniforms& u, const PixelArea& canvas, int texelsAcross,
                          int texelsDown) {
  if (canvas.isEmpty() || texelsAcross < 1 || texelsDown < 1) return {};
  if (u.loupeRadius > 0.5f && u.loupePresence > 0.001f) return PixelArea::whole(texelsAcross, texelsDown);
  // The sharpening's taps reach two texels past the point's cell; a pixel's samples lie within a
  // pixel of its own.
  constexpr double kFilterReach = 2.5, kPixelSpare = 1.0;
  const double zoom = std::max(static_cast<double>(u.zoomScale), 0.0001);
  const bool blurs = u.blurStrength > 0.001f && u.blurTaps > 1;
  const auto axis = [&](int first, int end, int count, double cropOrigin, double cropSize, double centre,
                        double origin, double size, double blur) {
    // The kernel holds every point beyond the picture's edge on it.
    const auto toTexel = [&](double px) {
      const double s = centre + ((px - origin) / std::max(size, 0.0001) - 0.5) / zoom;
      return (cropOrigin + std::clamp(s, 0.0, 1.0) * cropSize) * count;
    };
    const double reach = kFilterReach + (blurs ? std::abs(blur) * 0.5 / zoom * cropSize * count : 0.0);
    const double a = toTexel(first - kPixelSpare), b = toTexel(end + kPixelSpare);
    const double lo = std::floor(std::min(a, b) - reach), hi = std::ceil(std::max(a, b) + reach);
    if (!(lo < hi)) return std::pair{0, count};
    return std::pair{static_cast<int>(std::clamp<double>(lo, 0, count)),
                     static_cast<int>(std::clamp<double>(hi, 0, count))};
  };
  const auto [x0, x1] = axis(canvas.x, canvas.x + canvas.width, texelsAcross, u.cropOrigin.x, u.cropSize.x,
                             u.zoomCenter.x, u.contentOrigin.x, u.contentSize.x, u.blurVector.x);
  const auto [y0, y1] = axis(canvas.y, canvas.y + canvas.height, texelsDown, u.cropOrigin.y, u.cropSize.y,
                             u.zoomCenter.y, u.contentOrigin.y, u.contentSize.y, u.blurVector.y);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::array<PixelArea, 4> around(const PixelArea& outer, const PixelArea& inner) {
  const int outerRight = outer.x + outer.width, outerBottom = outer.y + outer.height;
  const int innerRight = inner.x + inner.width, innerBottom = inner.y + inner.height;
  return {PixelArea{outer.x, outer.y, outer.width, inner.y - outer.y},
          PixelArea{outer.x, innerBottom, outer.width, outerBottom - innerBottom},
          PixelArea{outer.x, inner.y, inner.x - outer.x, inner.height},
          PixelArea{innerRight, inner.y, outerRight - innerRight, inner.height}};
}

bool contains(const PixelArea& outer, const PixelArea& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

PixelArea cursor(const CursorUniforms& u, int width, int height) {
  const bool clickDrawn = u.clickEffect != 0 && u.clickRadius > 0.5f && u.clickOpacity > 0.001f;
  const bool pointerDrawn = u.opacity > 0.001f && u.cursorSize > 0.5f;
  if ((clickDrawn && u.clickEffect == kSpotlightClick) || (pointerDrawn && u.style == kSpotlightStyle)) {
    return PixelArea::whole(width, height);
  }
  std::optional<Box> box;
  if (clickDrawn) {
    // The ripple reaches 1.35 R, the prism's glow 1.45 R + 1.5 px; the ring and pulse less.
    box = around(u.position.x, u.position.y, 1.5 * u.clickRadius + 2);
  }
  if (pointerDrawn) {
    // Every pointer shape, its outline and the glow lie within one pointer size of the tip; the
    // motion blur's copies trail back along the velocity.
    const double stroke = std::max(u.cursorSize * 0.055, 1.0);
    const double reach = u.cursorSize + stroke + 2;
    Box pointer = around(u.position.x, u.position.y, reach)
                      .merged(around(u.position.x - u.velocity.x, u.position.y - u.velocity.y, reach));
    box = box ? box->merged(pointer) : pointer;
  }
  if (!box) return {};
  return areaOf(*box, width, height);
}

PixelArea camera(const CameraUniforms& u, int width, int height) {
  // The shadow falls 0.06 of the half height lower and fades out 0.45 of the half width beyond
  // the bubble; the border is centred on its edge.
  const double reach = 0.45 * u.halfSize.x + u.borderWidth * 0.5 + 2;
  const Box box{u.center.x - u.halfSize.x - reach, u.center.y - u.halfSize.y - reach,
                u.center.x + u.halfSize.x + reach, u.center.y + u.halfSize.y * 1.06 + reach};
  return areaOf(box, width, height);
}

PixelArea blit(const BlitUniforms& u, int width, int height) {
  return covering(u.origin.x, u.origin.y, u.origin.x + u.size.x, u.origin.y + u.size.y, width, height);
}

PixelArea region(const RegionUniforms& u, int width, int height) {
  if (u.mode == static_cast<std::int32_t>(RegionEffect::Mode::highlight))
    return PixelArea::whole(width, height);
  return covering(u.origin.x * width, u.origin.y * height, (u.origin.x + u.size.x) * width,
                  (u.origin.y + u.size.y) * height, width, height);
}

PixelArea regionAcross(const RegionUniforms& u, int width, int height) {
  const double r = std::max(std::floor(static_cast<double>(u.radius)), 1.0);
  return covering(u.origin.x * width, u.origin.y * height - r, (u.origin.x + u.size.x) * width,
                  (u.origin.y + u.size.y) * height + r, width, height);
}

}  // namespace vx::PassBounds
