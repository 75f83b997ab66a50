// The look Auto Polish gives each kind of demo, and the camera bubble's corner away from the action.
#include <array>
#include <cmath>

#include "core/Director/SmartDirector.h"

namespace vx {

namespace {

struct ModeLook {
  double padding;
  double cornerRadius;
  double shadowRadius;
  double shadowOpacity;
  DeviceFrame frame;
};

ModeLook lookOf(DemoMode mode) {
  switch (mode) {
    case DemoMode::website:
      return {0.06, 0.01, 0.04, 0.42, DeviceFrame::browserLight};
    case DemoMode::mobileApp:
      return {0.09, 0.05, 0.05, 0.45, DeviceFrame::iphone};
    case DemoMode::dashboard:
      return {0.045, 0.01, 0.03, 0.32, DeviceFrame::none};
    case DemoMode::terminal:
      return {0.05, 0.016, 0.045, 0.5, DeviceFrame::none};
    case DemoMode::desktopApp:
    case DemoMode::plain:
      break;
  }
  return {0.055, 0.014, 0.038, 0.4, DeviceFrame::none};
}

// A coordinate that is not a number counts as being in the far half.
bool inNearHalf(double v) { return v < 0.5; }

}  // namespace

ScreenStyle SmartDirector::screenStyle(DemoMode mode) {
  if (mode == DemoMode::plain) return ScreenStyle::flat();
  const ModeLook look = lookOf(mode);
  ScreenStyle style;
  style.padding = look.padding;
  style.cornerRadius = look.cornerRadius;
  style.shadowRadius = look.shadowRadius;
  style.shadowOpacity = look.shadowOpacity;
  style.shadowOffsetY = 0.012;
  style.borderWidth = 0.0008;
  style.borderColor = {1, 1, 1, 0.12};
  style.frame = look.frame;
  style.inset = 0;
  style.insetColor = {1, 1, 1, 1};
  style.frameTint = std::nullopt;
  return style;
}

CameraPlacement SmartDirector::bestCameraPlacement(const RecordingMetadata& metadata) {
  // Indexed top/bottom, then left/right.
  std::array<std::array<std::size_t, 2>, 2> counts{};
  const auto count = [&](UnitPoint2 p) { ++counts[inNearHalf(p.y) ? 0 : 1][inNearHalf(p.x) ? 0 : 1]; };
  for (const CursorSample& s : metadata.cursorSamples) count(s.position);
  for (const ClickEvent& c : metadata.clicks) {
    if (c.isPlaced) count(c.position);
  }

  // Ties favour bottom right, then bottom left, then top right.
  CameraPlacement best = CameraPlacement::bottomRight;
  std::size_t least = counts[1][1];
  const auto consider = [&](CameraPlacement placement, std::size_t n) {
    if (n < least) {
      best = placement;
      least = n;
    }
  };
  consider(CameraPlacement::bottomLeft, counts[1][0]);
  consider(CameraPlacement::topRight, counts[0][1]);
  consider(CameraPlacement::topLeft, counts[0][0]);
  return best;
}

}  // namespace vx
