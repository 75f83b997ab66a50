#include "core/Util/GeometryMath.h"

#include <algorithm>

namespace vx::GeometryMath {

namespace {

bool movesLeft(ResizeHandle h) {
  return h == ResizeHandle::topLeft || h == ResizeHandle::left || h == ResizeHandle::bottomLeft;
}
bool movesRight(ResizeHandle h) {
  return h == ResizeHandle::topRight || h == ResizeHandle::right || h == ResizeHandle::bottomRight;
}
bool movesTop(ResizeHandle h) {
  return h == ResizeHandle::topLeft || h == ResizeHandle::top || h == ResizeHandle::topRight;
}
bool movesBottom(ResizeHandle h) {
  return h == ResizeHandle::bottomLeft || h == ResizeHandle::bottom || h == ResizeHandle::bottomRight;
}

// The focus coordinate limited to 0…1; undefined counts as 0.
double unitFocus(double f) { return f > 0 ? std::min(f, 1.0) : 0; }

// Where a picture of `size` sits on one canvas axis of `canvas`: an overflowing picture is
// shifted by the focus, a smaller one centred.
double place(double size, double canvas, double focus) {
  return size > canvas ? -(size - canvas) * unitFocus(focus) : (canvas - size) * 0.5;
}

}  // namespace

UnitPoint2 clampZoomCenter(UnitPoint2 center, double scale) {
  if (!(scale > 1)) return UnitPoint2::center();
  const double half = 0.5 / scale;
  auto clamp = [half](double v) {
    if (v <= half) v = half;
    if (v > 1 - half) v = 1 - half;
    return v;
  };
  return {clamp(center.x), clamp(center.y)};
}

RectF resize(const RectF& rect, ResizeHandle handle, SizeF translation, double minimumSide,
             bool keepsAspect) {
  double left = rect.minX();
  double top = rect.minY();
  double right = rect.maxX();
  double bottom = rect.maxY();
  if (movesLeft(handle)) left += translation.width;
  if (movesRight(handle)) right += translation.width;
  if (movesTop(handle)) top += translation.height;
  if (movesBottom(handle)) bottom += translation.height;

  double w = right - left;
  double h = bottom - top;
  if (!(w >= minimumSide)) w = minimumSide;
  if (!(h >= minimumSide)) h = minimumSide;
  if (keepsAspect) w = h = std::max(w, h);

  const double x = movesLeft(handle) ? right - w : left;
  const double y = movesTop(handle) ? bottom - h : top;
  return {x, y, w, h};
}

RectF contentRect(Size2 source, Size2 canvas, ContentFit fit, UnitPoint2 focus, double inset) {
  if (source.width <= 0 || source.height <= 0) return {};
  const double cw = static_cast<double>(canvas.width);
  const double ch = static_cast<double>(canvas.height);
  const double k = 1 - 2 * inset;
  const double aw = k * cw;
  const double ah = k * ch;
  if (!(aw > 0) || !(ah > 0)) return {};

  const double sw = static_cast<double>(source.width);
  const double sh = static_cast<double>(source.height);
  const double sx = aw / sw;
  const double sy = ah / sh;
  switch (fit) {
    case ContentFit::fit: {
      const double s = std::min(sx, sy);
      const double w = sw * s;
      const double h = sh * s;
      return {(cw - w) * 0.5, (ch - h) * 0.5, w, h};
    }
    case ContentFit::fill: {
      const double s = std::max(sx, sy);
      const double w = sw * s;
      const double h = sh * s;
      return {place(w, cw, focus.x), place(h, ch, focus.y), w, h};
    }
    case ContentFit::stretch:
      return {(cw - aw) * 0.5, (ch - ah) * 0.5, aw, ah};
  }
  return {};
}

}  // namespace vx::GeometryMath
