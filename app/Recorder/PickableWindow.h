#pragma once
// One window the user may pick for recording, and the list of them on screen.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "app/Recorder/Coordinates.h"
#include "core/Util/RectF.h"
#include "platform/display/WindowInfo.h"

namespace vx {

struct PickableWindow {
  // The client window, the capture engine's "window-<id>".
  std::uint32_t id = 0;
  // The window's title, or the owner's name when it has none; plain text.
  std::string title{};
  // The owning application's name (the class part of WM_CLASS), or empty; plain text.
  std::string owner{};
  // _NET_WM_PID as the client set it, 0 when it set none. Only shown, never trusted: the window's
  // application is brought forward by the window's id.
  std::int32_t pid = 0;
  // Window-list points: origin at the primary display's top-left, y downward.
  RectF rect{};

  bool operator==(const PickableWindow&) const = default;

  // The windows a user may pick, front-most first, leaving out this application's own. Main thread.
  static std::vector<PickableWindow> onScreen();
};

namespace WindowPicking {

// Sides of 80 points or less are not offered; nor are windows this clear or clearer.
inline constexpr double kMinimumSide = 80;
inline constexpr double kMinimumOpacity = 0.05;

// The desktop's windows (front to back) that pass the filters, in order: an id; not one of `own`;
// on screen and a normal or dialog window; both sides above 80 points; an opacity, where the window
// sets one, above 0.05.
std::vector<PickableWindow> pickable(const std::vector<WindowInfo>& windows,
                                     const std::set<std::uint32_t>& own, const DesktopSpace& space);

// The X windows of this application's own top-level windows and panels. Main thread.
std::set<std::uint32_t> ownWindows();

}  // namespace WindowPicking

}  // namespace vx
