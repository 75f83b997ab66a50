#pragma once
// The recorder's camera choices (bubble size, shape, place and scene), carried into the project
// that a recording becomes.
//
// Screen rectangles here are in global screen points with the origin at the top-left and y
// growing downwards, as X11 and Qt give window and screen geometry.

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Project/CameraPlacement.h"
#include "core/Project/CameraSettings.h"
#include "core/Project/CameraShape.h"
#include "core/Project/CanvasLayout.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"

namespace vx {

// The project fields a setup is carried into.
template <class P>
concept CameraSetupTarget = requires(P& project) {
  { project.cameraAsset } -> std::convertible_to<std::optional<std::string>>;
  { project.canvas } -> std::convertible_to<Size2>;
  { project.layout } -> std::same_as<CanvasLayout&>;
  { project.camera } -> std::same_as<CameraSettings&>;
};

struct CameraSetup {
  struct Range {
    double lowerBound = 0;
    double upperBound = 0;
    // Below the range gives the lower bound (so does not-a-number), above it the upper.
    constexpr double clamped(double value) const {
      return !(value >= lowerBound) ? lowerBound : value > upperBound ? upperBound : value;
    }
  };
  // The range of `size`, both ends included.
  static constexpr Range sizeRange{0.08, 0.45};
  // Sides of the recorder's bubble, in screen points.
  static constexpr double minimumSide = 96;
  static constexpr double maximumSide = 420;
  static constexpr double defaultSide = 180;

  // The bubble's shorter side as a fraction of the screen's shorter side; becomes the camera's size.
  double size = 0.22;
  CameraShape shape = CameraShape::circle;
  CameraPlacement placement = CameraPlacement::bottomRight;
  SceneLayout scene = SceneLayout::overlay;

  CameraSetup() = default;
  // Clamps `size` into sizeRange.
  CameraSetup(double size, CameraShape shape, CameraPlacement placement, SceneLayout scene);

  // From the bubble window's frame on the frame of the screen that shows it (both y-down).
  static CameraSetup from(const RectF& bubble, const RectF& screen, CameraShape shape, SceneLayout scene);

  // The corner or edge for a point in unit coordinates, y from the top: the area in thirds,
  // where the centre ninth falls to the bottom corner on the side of x (right from 0.5 on).
  static CameraPlacement nearestPlacement(double x, double yFromTop);

  // Carries the setup into a project that has a camera recording: its base scene becomes `scene`,
  // and the bubble takes the size, shape and placement, losing any dragged-to position. A project
  // without a camera recording is left as it is.
  void apply(CanvasLayout& layout, CameraSettings& camera, Size2 canvas, bool hasCameraRecording) const;
  template <CameraSetupTarget P>
  void apply(P& project) const {
    apply(project.layout, project.camera, project.canvas, project.cameraAsset.has_value());
  }

  // All four keys are required; `size` is kept as read, unclamped.
  static CameraSetup decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CameraSetup&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraSetup> {
  std::size_t operator()(const vx::CameraSetup& setup) const noexcept;
};
