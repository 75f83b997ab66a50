#include "capture/CaptureFrame.h"

namespace vx {

namespace {

bool hasArea(const RectF& r) { return r.width > 0 && r.height > 0; }

}  // namespace

UnitPoint2 CaptureFrame::unitPosition(PointF point) const {
  if (!hasArea(rect)) return UnitPoint2::center();
  return UnitPoint2{(point.x - rect.x) / rect.width, (point.y - rect.y) / rect.height}.clamped();
}

bool CaptureFrame::contains(PointF point) const {
  if (!hasArea(rect)) return true;
  return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y &&
         point.y <= rect.y + rect.height;
}

std::optional<NormalizedRect> CaptureFrame::unitRect(const RectF& area) const {
  if (!hasArea(rect)) return std::nullopt;
  return NormalizedRect{(area.x - rect.x) / rect.width, (area.y - rect.y) / rect.height,
                        area.width / rect.width, area.height / rect.height};
}

}  // namespace vx
