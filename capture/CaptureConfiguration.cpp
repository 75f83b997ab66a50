#include "capture/CaptureConfiguration.h"

#include "core/Util/CheckedMath.h"

namespace vx {

Size2 CaptureConfiguration::captureSize(SizeF sourceSize, double scale) const {
  const double width = sourceSize.width * scale;
  const double height = sourceSize.height * scale;
  const double longest = width > height ? width : height;
  const double limit = maxDimension;
  // A bound of 0 would shrink every source to nothing.
  const double factor = limit > 0 && longest > limit ? limit / longest : 1;
  // Encoders want even sides; the remainder keeps the sign, so an odd side moves towards zero.
  const auto evenSide = [factor](double side) {
    const std::int64_t rounded = CheckedMath::roundToInt64(side * factor);
    return rounded - rounded % 2;
  };
  return {evenSide(width), evenSide(height)};
}

}  // namespace vx
