#pragma once
// How the recorded camera picture is shown: the bubble's shape, size and place, its border and
// shadow, the smart behaviours, the crop of the camera frame and the colour look.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Project/CameraLook.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/CameraShape.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CameraSettings {
  // The whole camera frame.
  static constexpr NormalizedRect fullCrop() { return {0, 0, 1, 1}; }

  // The initialiser's arguments; any left out takes the value of a new record, which is also
  // what the reader takes for a missing key.
  struct Arguments {
    bool isEnabled = false;
    CameraShape shape = CameraShape::circle;
    CameraPlacement placement = CameraPlacement::bottomRight;
    std::optional<UnitPoint2> position = std::nullopt;
    double size = 0.22;
    double padding = 0.035;
    double borderWidth = 0.004;
    RGBAColor borderColor{1, 1, 1, 0.9};
    double shadowOpacity = 0.35;
    bool mirrored = true;
    bool avoidsContent = true;
    bool fillsCanvas = false;
    bool cutout = false;
    bool tracksFace = false;
    double faceZoom = 1.4;
    bool hidesWhenSilent = false;
    NormalizedRect crop = fullCrop();
    CameraLook look = CameraLook::natural;
    double lookStrength = 1;
    std::optional<std::string> lutAsset = std::nullopt;
    double sharpen = 0;
  };

  bool isEnabled;
  CameraShape shape;
  CameraPlacement placement;
  // A spot the bubble was dragged to: its centre in canvas unit coordinates (y downwards). When
  // absent the bubble sits at its placement.
  std::optional<UnitPoint2> position;
  // The bubble's height as a fraction of the canvas's shorter side; its width is that times the
  // shape's aspect.
  double size;
  // Gap to the canvas edges, a fraction of the canvas width.
  double padding;
  // A fraction of the canvas width; 0 draws no border.
  double borderWidth;
  RGBAColor borderColor;
  double shadowOpacity;
  // Flipped left to right.
  bool mirrored;
  // Slides out of the way of the cursor, zooms and the loupe.
  bool avoidsContent;
  // The camera picture fills the canvas instead of a bubble.
  bool fillsCanvas;
  // The background behind the person is removed.
  bool cutout;
  // The crop follows the face so that it stays centred.
  bool tracksFace;
  double faceZoom;
  bool hidesWhenSilent;
  // The part of the camera frame shown, in its unit coordinates.
  NormalizedRect crop;
  CameraLook look;
  // 0 is the picture as recorded, 1 the fully graded one.
  double lookStrength;
  // An imported .cube table among the package's assets, used when the look is `lut`.
  std::optional<std::string> lutAsset;
  // 0 switches sharpening off.
  double sharpen;

  // The camera of a new project.
  CameraSettings() : CameraSettings(Arguments{}) {}
  // Clamps lookStrength and sharpen to 0…1; nothing else, and assigning a field later does not.
  explicit CameraSettings(const Arguments& arguments);

  // Every key is optional and nothing is clamped. An older "corner" key stands in for a missing
  // "placement"; it is never written.
  static CameraSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CameraSettings&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CameraSettings> {
  std::size_t operator()(const vx::CameraSettings& camera) const noexcept;
};
