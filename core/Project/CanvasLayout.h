#pragma once
// Whether the canvas shows one picture or is split into a camera pane and a screen pane. Its JSON
// form names its own keys: {"kind":"single"} or {"kind":"split","arrangement":…,"cameraFraction":…}.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Project/SplitArrangement.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/Size2.h"

namespace vx {

class CanvasLayout {
 public:
  static constexpr double kMinimumCameraFraction = 0.15;
  static constexpr double kMaximumCameraFraction = 0.6;

  static constexpr CanvasLayout single() { return CanvasLayout(); }
  // The fraction is stored as given; `cameraFraction()` reads it clamped.
  static constexpr CanvasLayout split(SplitArrangement arrangement, double cameraFraction) {
    return CanvasLayout(arrangement, cameraFraction);
  }
  static constexpr CanvasLayout defaultSplit() { return split(SplitArrangement::cameraTop, 0.32); }
  // Camera on the right of a landscape canvas, on top of a portrait or square one.
  static constexpr CanvasLayout suggestedSplit(Size2 canvas) {
    return canvas.height < canvas.width ? split(SplitArrangement::cameraRight, 0.36) : defaultSplit();
  }

  constexpr CanvasLayout() = default;

  constexpr bool isSplit() const { return arrangement_.has_value(); }
  constexpr std::optional<SplitArrangement> arrangement() const { return arrangement_; }
  // The camera pane's share of the split axis, held to 0.15…0.6; 0 for `single`.
  constexpr double cameraFraction() const {
    if (!isSplit()) return 0;
    if (!(storedFraction_ >= kMinimumCameraFraction)) return kMinimumCameraFraction;
    return storedFraction_ > kMaximumCameraFraction ? kMaximumCameraFraction : storedFraction_;
  }
  // The fraction as stored and written; 0 for `single`.
  constexpr double storedCameraFraction() const { return storedFraction_; }

  static CanvasLayout decode(const JSONReader& r);
  void encode(JSONWriter& w) const;

  constexpr bool operator==(const CanvasLayout&) const = default;

 private:
  constexpr CanvasLayout(SplitArrangement arrangement, double fraction)
      : arrangement_(arrangement), storedFraction_(fraction) {}

  std::optional<SplitArrangement> arrangement_;
  double storedFraction_ = 0;
};

}  // namespace vx

template <>
struct std::hash<vx::CanvasLayout> {
  std::size_t operator()(const vx::CanvasLayout& layout) const noexcept;
};
