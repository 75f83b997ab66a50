#pragma once
// How the screen recording sits on the canvas: margin, corners, shadow, border, inset band and
// frame. Lengths other than padding are fractions of the picture's drawn width; padding is a
// fraction of the canvas width (left, right) and height (top, bottom).

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Project/DeviceFrame.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/JSONCoding.h"

namespace vx {

struct ScreenStyle {
  double padding = 0.055;
  double cornerRadius = 0.012;
  double shadowRadius = 0.035;
  double shadowOpacity = 0.38;
  double shadowOffsetY = 0.012;
  double borderWidth = 0.0008;
  RGBAColor borderColor{1, 1, 1, 0.12};
  DeviceFrame frame = DeviceFrame::none;
  // A band of insetColor inside the picture's rectangle, a fraction of its width; drawn only
  // without a frame.
  double inset = 0;
  RGBAColor insetColor{1, 1, 1, 1};
  // Body colour of a device frame; ignored for browser frames and without a frame.
  std::optional<RGBAColor> frameTint = std::nullopt;

  // No margin and no decoration.
  static const ScreenStyle& flat();

  bool showsInset() const { return inset > kInsetThreshold && frame == DeviceFrame::none; }

  // Every key is optional and takes the default above.
  static ScreenStyle decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const ScreenStyle&) const = default;

 private:
  static constexpr double kInsetThreshold = 0.0005;
};

}  // namespace vx

template <>
struct std::hash<vx::ScreenStyle> {
  std::size_t operator()(const vx::ScreenStyle& style) const noexcept;
};
