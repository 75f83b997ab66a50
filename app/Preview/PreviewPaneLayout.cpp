#include "app/Preview/PreviewPaneLayout.h"

#include <algorithm>
#include <cmath>

namespace vx::PreviewPaneLayout {

double margin(double width, double height) {
  const double k = 0.022 * std::min(width, height);
  return k >= 8 ? 2 * std::min(k, 20.0) : 16;
}

Box fittedCanvas(double width, double height, Size2 canvas) {
  const double m = margin(width, height);
  const double cw = static_cast<double>(canvas.width), ch = static_cast<double>(canvas.height);
  if (!(cw >= 1) || !(ch >= 1) || !(width - m > 0) || !(height - m > 0)) return {};
  const double s = std::min((width - m) / cw, (height - m) / ch);
  return {cw * s, ch * s};
}

RectF pictureRect(double width, double height, Size2 picture) {
  const double pw = static_cast<double>(picture.width), ph = static_cast<double>(picture.height);
  if (!(pw >= 1) || !(ph >= 1) || !(width > 0) || !(height > 0)) return {};
  // Near the view's own shape the picture fills it: the rounding of the view's size to whole
  // points must not leave a hairline of clear colour. Canvas shapes differ by far more.
  constexpr double kSameShape = 0.02;
  if (std::abs((pw / ph) / (width / height) - 1) < kSameShape) return {0, 0, width, height};
  const double s = std::min(width / pw, height / ph);
  return {(width - pw * s) / 2, (height - ph * s) / 2, pw * s, ph * s};
}

double toolbarTrailingPadding(double stageWidth, double boxWidth) {
  return std::max((stageWidth - boxWidth) * 0.5 - kToolbarBesideCanvas, kToolbarMinimumPadding);
}

Size2 canvasSize(const Size2* exportSize) { return exportSize ? *exportSize : Size2{1920, 1080}; }

}  // namespace vx::PreviewPaneLayout
