#pragma once
// The fixed aspect ratios a screen area can be held to while it is drawn or resized.

#include <array>
#include <optional>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class AspectLock { free, widescreen, vertical, square, portrait, classic };

template <>
struct EnumTable<AspectLock> {
  static constexpr std::string_view typeName = "AspectLock";
  static constexpr std::array cases = {
      EnumCase{AspectLock::free, "free", "Free"},
      EnumCase{AspectLock::widescreen, "widescreen", "16:9"},
      EnumCase{AspectLock::vertical, "vertical", "9:16"},
      EnumCase{AspectLock::square, "square", "1:1"},
      EnumCase{AspectLock::portrait, "portrait", "4:5"},
      EnumCase{AspectLock::classic, "classic", "4:3"},
  };
};

// Width divided by height; none for a free shape.
constexpr std::optional<double> ratio(AspectLock lock) {
  switch (lock) {
    case AspectLock::free:
      return std::nullopt;
    case AspectLock::widescreen:
      return 16.0 / 9.0;
    case AspectLock::vertical:
      return 9.0 / 16.0;
    case AspectLock::square:
      return 1.0;
    case AspectLock::portrait:
      return 4.0 / 5.0;
    case AspectLock::classic:
      return 4.0 / 3.0;
  }
  return std::nullopt;
}

// What the shape is for, shown under its label in the aspect bar.
constexpr std::string_view purpose(AspectLock lock) {
  switch (lock) {
    case AspectLock::free:
      return "Any shape";
    case AspectLock::widescreen:
      return "YouTube, X, docs";
    case AspectLock::vertical:
      return "Reels, Shorts, TikTok";
    case AspectLock::square:
      return "LinkedIn, Instagram";
    case AspectLock::portrait:
      return "Instagram feed";
    case AspectLock::classic:
      return "Slides";
  }
  return {};
}

}  // namespace vx
