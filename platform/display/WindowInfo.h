#pragma once
// One top-level window of the desktop, with the application that owns it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/Util/RectF.h"

namespace vx {

// What the window manager is told the window is for (_NET_WM_WINDOW_TYPE); windows that say
// nothing are normal ones.
enum class WindowType { normal, dialog, utility, dock, desktop, other };

struct WindowInfo {
  // The X window; "window-<id>" names it everywhere in the system.
  std::uint32_t id = 0;
  // _NET_WM_NAME, else WM_NAME; absent when the window has neither.
  std::optional<std::string> title{};
  // The client area in pixels, root-window coordinates (origin at the desktop's top-left).
  RectF frame{};
  // The owning application's identifier: the class part of WM_CLASS ("firefox").
  std::optional<std::string> applicationID{};
  // The owning application's name for people; on X11 the same class text, the nearest thing the
  // window offers.
  std::optional<std::string> applicationName{};
  // _NET_WM_PID.
  std::optional<std::int32_t> processID{};
  WindowType type = WindowType::normal;
  // Mapped, viewable and not minimised (_NET_WM_STATE_HIDDEN).
  bool isOnScreen = false;
  // Carries Vexmara's own-window mark (WindowProtectionMark.h).
  bool isProtected = false;
  // _NET_WM_WINDOW_OPACITY as a fraction, 0 (clear) … 1 (opaque); absent when the window sets none.
  std::optional<double> opacity{};

  // A window belongs to an application when it names one or its process.
  bool hasApplication() const { return applicationID.has_value() || processID.has_value(); }

  bool operator==(const WindowInfo&) const = default;
};

}  // namespace vx
