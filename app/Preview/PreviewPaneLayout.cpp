#include "app/Preview/PreviewPaneLayout.h"

#include <algorithm>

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

double toolbarTrailingPadding(double stageWidth, double boxWidth) {
  return std::max((stageWidth - boxWidth) * 0.5 - kToolbarBesideCanvas, kToolbarMinimumPadding);
}

Size2 canvasSize(const Size2* exportSize) { return exportSize ? *exportSize : Size2{1920, 1080}; }

}  // namespace vx::PreviewPaneLayout
