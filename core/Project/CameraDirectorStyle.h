#pragma once
// The style the camera director plans a project's shots for.

#include <array>
#include <string_view>

#include "core/Project/SceneLayout.h"
#include "core/Util/EnumTable.h"
#include "core/Util/JSONReader.h"

namespace vx {

enum class CameraDirectorStyle { launch, tutorial, talkingHead };

template <>
struct EnumTable<CameraDirectorStyle> {
  static constexpr std::string_view typeName = "CameraDirectorStyle";
  static constexpr std::array cases = {
      EnumCase{CameraDirectorStyle::launch, "launch", "Launch"},
      EnumCase{CameraDirectorStyle::tutorial, "tutorial", "Tutorial"},
      EnumCase{CameraDirectorStyle::talkingHead, "talkingHead", "Talking head"},
  };
};

constexpr std::string_view id(CameraDirectorStyle style) { return rawValue(style); }

// One line on what the style does, under the camera inspector's picker.
constexpr std::string_view summary(CameraDirectorStyle style) {
  switch (style) {
    case CameraDirectorStyle::launch:
      return "Face for the hook and the ask, full-screen product for the demo.";
    case CameraDirectorStyle::tutorial:
      return "Mostly screen with a small camera. Few cuts.";
    case CameraDirectorStyle::talkingHead:
      return "Camera-led. The product shares the frame in a split.";
  }
  return {};
}

// Seconds: no planned shot of the style is shorter, unless it is the only one.
constexpr double minimumShot(CameraDirectorStyle style) {
  switch (style) {
    case CameraDirectorStyle::launch:
      return 2.5;
    case CameraDirectorStyle::tutorial:
      return 5.0;
    case CameraDirectorStyle::talkingHead:
      return 3.5;
  }
  return 0;
}

// The scene of the single shot planned for a recording without speech.
constexpr SceneLayout silentLayout(CameraDirectorStyle style) {
  return style == CameraDirectorStyle::talkingHead ? SceneLayout::split : SceneLayout::overlay;
}

// The style stored in a document: anything but one of the three raw texts (another text, a
// number, an object, nothing) is `launch`, and never an error of the read.
inline CameraDirectorStyle tolerantCameraDirectorStyle(const JSONReader& value) {
  if (!value.isString()) return CameraDirectorStyle::launch;
  return enumFromRaw<CameraDirectorStyle>(value.readString()).value_or(CameraDirectorStyle::launch);
}

}  // namespace vx
