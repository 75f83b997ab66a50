#include "app/DesignSystem/ContinuousCorners.h"

#include <algorithm>

namespace vx::ContinuousCorners {

namespace {
// A corner starts 1.28 radii from its vertex; the control points sit 0.355 radii from it, which
// puts the corner's middle where a quarter circle of that radius would pass.
constexpr double kReach = 1.28;
constexpr double kControl = 0.355 / 1.28;
}  // namespace

QPainterPath path(const QRectF& rect, double radius) {
  QPainterPath p;
  if (rect.width() <= 0 || rect.height() <= 0) return p;
  const double half = std::min(rect.width(), rect.height()) / 2;
  const double reach = std::clamp(radius * kReach, 0.0, half);
  if (reach <= 0) {
    p.addRect(rect);
    return p;
  }
  const double c = reach * kControl;
  const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  p.moveTo(l + reach, t);
  p.lineTo(r - reach, t);
  p.cubicTo(r - c, t, r, t + c, r, t + reach);
  p.lineTo(r, b - reach);
  p.cubicTo(r, b - c, r - c, b, r - reach, b);
  p.lineTo(l + reach, b);
  p.cubicTo(l + c, b, l, b - c, l, b - reach);
  p.lineTo(l, t + reach);
  p.cubicTo(l, t + c, l + c, t, l + reach, t);
  p.closeSubpath();
  return p;
}

QPainterPath borderPath(const QRectF& rect, double radius, double width) {
  const double inset = width / 2;
  return path(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset));
}

}  // namespace vx::ContinuousCorners
