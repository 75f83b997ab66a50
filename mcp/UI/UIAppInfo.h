#pragma once
// An application brought to the front.

#include <optional>
#include <string>

#include "mcp/UI/UIRect.h"

namespace vx {

struct UIAppInfo {
  std::string name;
  std::string bundleID;          // on this desktop the X11 window class or the desktop-file id
  std::optional<UIRect> window;  // the front window's frame; none when it has no window
  bool operator==(const UIAppInfo&) const = default;
};

}  // namespace vx
