#pragma once
// The style the camera director plans a project's shots for.

#include <array>
#include <string_view>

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

// The style stored in a document: anything but one of the three raw texts (another text, a
// number, an object, nothing) is `launch`, and never an error of the read.
inline CameraDirectorStyle tolerantCameraDirectorStyle(const JSONReader& value) {
  if (!value.isString()) return CameraDirectorStyle::launch;
  return enumFromRaw<CameraDirectorStyle>(value.readString()).value_or(CameraDirectorStyle::launch);
}

}  // namespace vx
