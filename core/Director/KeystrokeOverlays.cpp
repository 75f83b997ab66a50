// Keycap overlays for the shortcuts of a recording.
#include "core/Director/SmartDirector.h"

namespace vx {

namespace {

// A shortcut this soon after the last one shown is not shown.
constexpr double kShortestGap = 0.5;
constexpr double kDuration = 1.3;
constexpr UnitPoint2 kPosition{0.5, 0.9};
constexpr double kFontSize = 0.05;
constexpr RGBAColor kPlate{0, 0, 0, 0.55};
constexpr double kAnimationDuration = 0.35;

}  // namespace

std::vector<Overlay> SmartDirector::keystrokeOverlays(const RecordingMetadata& metadata) const {
  std::vector<Overlay> overlays;
  double last = -10;
  for (const KeystrokeEvent& key : metadata.keystrokes) {
    if (!key.isShortcut || !(key.t - last > kShortestGap)) continue;
    last = key.t;
    overlays.emplace_back(UUID::random(), OverlayKind::keycap(key.keys), key.t, kDuration, kPosition,
                          kFontSize, RGBAColor::white(), kPlate, OverlayAnimation::scale,
                          OverlayAnimation::fade, kAnimationDuration, true);
  }
  return overlays;
}

}  // namespace vx
