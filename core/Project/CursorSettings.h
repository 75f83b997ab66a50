#pragma once
// How the recorded pointer and its clicks are shown in the finished video.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Project/ClickEffect.h"
#include "core/Project/CursorStyle.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct CursorSettings {
  // The initialiser's arguments; any left out takes the value of a new record.
  struct Arguments {
    bool isVisible = true;
    CursorStyle style = CursorStyle::native;
    double size = 1.4;
    double smoothing = 0.7;
    ClickEffect clickEffect = ClickEffect::ripple;
    RGBAColor clickColor{1, 1, 1, 0.85};
    double clickDuration = 0.55;
    std::optional<RGBAColor> tint = std::nullopt;
    double idleHideAfter = 0;
    double motionBlur = 0.5;
    bool loops = false;
    bool clickSound = false;
    double clickSoundVolume = 0.6;
  };

  bool isVisible;
  CursorStyle style;
  // Scale of the drawn pointer; 1 is the renderer's base size.
  double size;
  // 0…1; below 0.001 the recorded path is used as it is.
  double smoothing;
  ClickEffect clickEffect;
  // Its alpha is the click effect's peak opacity.
  RGBAColor clickColor;
  double clickDuration;  // seconds
  // Absent: the style's own colours.
  std::optional<RGBAColor> tint;
  // Seconds without movement before the pointer fades out; 0 never hides it.
  double idleHideAfter;
  double motionBlur;  // 0…1, 0 is off
  // The pointer ends where it started, so that a short clip loops cleanly.
  bool loops;
  bool clickSound;
  double clickSoundVolume;  // 0…1

  // The cursor of a new project.
  CursorSettings() : CursorSettings(Arguments{}) {}
  // Clamps smoothing, motionBlur and clickSoundVolume to 0…1; assigning a field later does not.
  explicit CursorSettings(const Arguments& arguments);

  // Every key is optional, and the fractions are clamped as the initialiser clamps them. A
  // missing "motionBlur" reads as 0, unlike a new record's 0.5.
  static CursorSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const CursorSettings&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CursorSettings> {
  std::size_t operator()(const vx::CursorSettings& cursor) const noexcept;
};
