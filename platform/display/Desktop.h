#pragma once
// What capture asks of the desktop: its displays, its top-level windows, the active window, the
// pointer, whether the screen can be read, and raw input. The X11 backend (x11/X11Desktop.h) talks
// to the display server; the tests' FakeDesktop (tests/support) stands in for it in logic tests.

#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/display/DesktopError.h"
#include "platform/display/DisplayInfo.h"
#include "platform/display/InputEvents.h"
#include "platform/display/WindowInfo.h"

namespace vx {

// Raw input flows to the handlers while this lives. Once the destructor has returned no handler runs
// any more; it must not be destroyed from inside a handler.
class InputMonitor {
 public:
  virtual ~InputMonitor() = default;
};

// Every call may be made from any thread; a backend that needs it serialises them. Calls answer from
// the server at that moment, nothing is cached.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // The monitors in the server's order.
  virtual std::expected<std::vector<DisplayInfo>, DesktopError> displays() = 0;
  // The window manager's top-level windows, front to back; windows that vanish while they are read
  // are left out.
  virtual std::expected<std::vector<WindowInfo>, DesktopError> windows() = 0;
  // The window in front (_NET_ACTIVE_WINDOW); absent when none is named or it has gone.
  virtual std::optional<WindowInfo> activeWindow() = 0;
  // The pointer in root-window pixels; absent when it is on another screen of the server or the
  // server cannot be asked.
  virtual std::optional<PointF> pointerLocation() = 0;
  // Whether the pointer is drawn into the screen's pictures with no position told (a portal stream
  // without cursor metadata), so that pointerLocation() has nothing to give while it records.
  virtual bool drawsPointerIntoPictures() { return false; }
  // Whether that is so only because the desktop never sent the pointer it offered to send beside
  // the pictures (the stream was opened again with the pointer drawn in).
  virtual bool pointerTrackFellBack() { return false; }
  // Whether the pointer is over one of Vexmara's own windows, which carry its own-window mark
  // (WindowProtectionMark.h) and which no recording shows.
  virtual bool pointerIsOverOwnWindow() { return false; }
  // Whether activeWindow() names the application the person works in. A Wayland desktop tells no
  // client which window has the focus; XWayland's active window is only ever one of its own (ours).
  virtual bool knowsApplicationInFront() { return true; }
  // Whether the screen's pixels can be read (a one-pixel grab succeeds).
  virtual bool canReadScreen() = 0;
  // Whether raw key and button events of other applications can be observed (XInput 2.0 or later).
  virtual bool hasRawInput() = 0;
  // Starts delivering raw button and key events to `handlers` on a thread of the backend.
  virtual std::expected<std::unique_ptr<InputMonitor>, DesktopError> monitorInput(InputHandlers handlers) = 0;
};

}  // namespace vx
