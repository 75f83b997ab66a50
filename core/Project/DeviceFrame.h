#pragma once
// The device or browser frames drawn around the screen picture, their geometry and the finish
// colours offered for device frames.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/RGBAColor.h"
#include "core/Util/EnumTable.h"

namespace vx {

enum class DeviceFrame { none, browserLight, browserDark, macbook, imac, iphone, ipad };

template <>
struct EnumTable<DeviceFrame> {
  static constexpr std::string_view typeName = "DeviceFrame";
  static constexpr std::array cases = {
      EnumCase{DeviceFrame::none, "none", "None"},
      EnumCase{DeviceFrame::browserLight, "browserLight", "Browser \u2014 Light"},
      EnumCase{DeviceFrame::browserDark, "browserDark", "Browser \u2014 Dark"},
      EnumCase{DeviceFrame::macbook, "macbook", "MacBook"},
      EnumCase{DeviceFrame::imac, "imac", "iMac"},
      EnumCase{DeviceFrame::iphone, "iphone", "iPhone"},
      EnumCase{DeviceFrame::ipad, "ipad", "iPad"},
  };
};

// How far a frame reaches past the picture on each side, as fractions of the picture's drawn width.
struct FrameInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const FrameInsets&) const = default;
};

constexpr bool isBrowser(DeviceFrame frame) {
  return frame == DeviceFrame::browserLight || frame == DeviceFrame::browserDark;
}

constexpr bool isDevice(DeviceFrame frame) { return frame != DeviceFrame::none && !isBrowser(frame); }

// The frame mode of the GPU composite pass: the case's position. Mode 7 is the inset band.
constexpr std::int32_t shaderIndex(DeviceFrame frame) { return static_cast<std::int32_t>(frame); }

constexpr FrameInsets insets(DeviceFrame frame) {
  switch (frame) {
    case DeviceFrame::none:
      return {0, 0, 0, 0};
    case DeviceFrame::browserLight:
    case DeviceFrame::browserDark:
      return {0, 0.032, 0, 0};
    case DeviceFrame::macbook:
      return {0.013, 0.013, 0.013, 0.048};
    case DeviceFrame::imac:
      return {0.015, 0.015, 0.015, 0.105};
    case DeviceFrame::iphone:
      return {0.034, 0.044, 0.034, 0.044};
    case DeviceFrame::ipad:
      return {0.028, 0.028, 0.028, 0.028};
  }
  return {};
}

// Radius of the frame's outer corners, a fraction of the picture's drawn width.
constexpr double outerRadius(DeviceFrame frame) {
  switch (frame) {
    case DeviceFrame::none:
      return 0;
    case DeviceFrame::browserLight:
    case DeviceFrame::browserDark:
      return 0.008;
    case DeviceFrame::macbook:
      return 0.01;
    case DeviceFrame::imac:
      return 0.007;
    case DeviceFrame::iphone:
      return 0.052;
    case DeviceFrame::ipad:
      return 0.026;
  }
  return 0;
}

// A body colour for a device frame; no colour is the frame's standard finish.
struct DeviceFrameFinish {
  std::string name;
  std::optional<RGBAColor> color;
  bool operator==(const DeviceFrameFinish&) const = default;
};

// The finishes the inspector offers, "Standard" (no colour) first.
const std::vector<DeviceFrameFinish>& deviceFrameFinishes();

}  // namespace vx
