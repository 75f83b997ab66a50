#pragma once
// The recorded area in global desktop coordinates, and the conversion of desktop positions into unit
// positions of it.

#include <optional>

#include "core/Util/NormalizedRect.h"
#include "core/Util/RectF.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CaptureFrame {
  // Origin at the top-left of the desktop, y downwards: the space of the pointer and of windows.
  RectF rect;

  // Kept inside 0…1 on both axes; the centre when the frame has no area.
  UnitPoint2 unitPosition(PointF point) const;
  // Whether the point lies inside the frame, edges included; always when the frame has no area, as
  // its positions then say nothing of where it is.
  bool contains(PointF point) const;
  // The rectangle in unit coordinates of the frame, not clamped (a window may reach past it); absent
  // when the frame has no area.
  std::optional<NormalizedRect> unitRect(const RectF& area) const;

  bool operator==(const CaptureFrame&) const = default;
};

}  // namespace vx
