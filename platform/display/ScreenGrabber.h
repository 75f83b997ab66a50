#pragma once
// Grabbing pictures of the screen: an area of the desktop (optionally without some windows, or with
// only one application's windows) or one window, scaled to a fixed output size. The X11 backend is
// x11/X11ScreenGrabber.h; the tests' FakeScreenGrabber (tests/support) makes synthetic frames for
// logic tests.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/display/GrabError.h"
#include "platform/display/ScreenFrame.h"
#include "platform/display/ScreenPatch.h"

namespace vx {

// Which windows show in a grab of a desktop area. Left empty, the area is grabbed as it is.
struct WindowFilter {
  // Top-level windows of these processes (_NET_WM_PID) are left out: the area is composited from
  // the other windows, so what lies beneath them shows.
  std::vector<std::int32_t> excludedProcesses{};
  // When set, only the top-level windows of this application (the class part of WM_CLASS) show,
  // over black.
  std::optional<std::string> onlyApplication{};
  // Top-level windows that carry Vexmara's own-window mark (WindowProtectionMark.h) are left out
  // the same way.
  bool excludesProtected = false;

  bool isEmpty() const { return excludedProcesses.empty() && !onlyApplication && !excludesProtected; }
  bool operator==(const WindowFilter&) const = default;
};

struct GrabTarget {
  // Root-window pixels, origin at the desktop's top-left.
  struct Area {
    RectF rect{};
    WindowFilter windows{};
    bool operator==(const Area&) const = default;
  };
  // One top-level window by itself, whatever covers it, following it as it moves.
  struct Window {
    std::uint32_t windowID = 0;
    bool operator==(const Window&) const = default;
  };

  // The window the desktop's own sharing dialog lets the person choose (a Wayland portal), known
  // to us by no id: the stream is the window.
  struct ChosenWindow {
    bool operator==(const ChosenWindow&) const = default;
  };

  std::variant<Area, Window, ChosenWindow> value = Area{};

  static GrabTarget area(RectF rect, WindowFilter windows = {}) { return {Area{rect, std::move(windows)}}; }
  static GrabTarget window(std::uint32_t windowID) { return {Window{windowID}}; }
  static GrabTarget chosenWindow() { return {ChosenWindow{}}; }

  bool operator==(const GrabTarget&) const = default;
};

struct GrabSettings {
  GrabTarget target{};
  // Output pixels. A picture of another size is scaled to fit inside, keeping its shape, centred
  // on black.
  int width = 0;
  int height = 0;
  // Whether the pointer is drawn into the pictures.
  bool showsCursor = false;
  // Host clock: the screen changed then (our countdown left it), and no picture the desktop made
  // before it is a frame. Opening waits for the desktop's pictures to show the change where they
  // come through a compositor that may still have shown the screen as it was; an X server's
  // picture is as it stands at the grab.
  std::optional<std::chrono::nanoseconds> changedAt{};
  // What our own windows drew by then, in desktop pixels: the first frame shows it too where the
  // desktop may have taken a window's new place before its new content.
  std::vector<ScreenPatch> changedPatches{};

  bool operator==(const GrabSettings&) const = default;
};

// One opened target. Used from one thread at a time.
class FrameGrabber {
 public:
  virtual ~FrameGrabber() = default;
  // Takes a picture now. The first grab is complete; later ones are complete when the target
  // changed since the previous grab and idle when it did not. Fails when the target or the
  // connection is gone, after which the grabber is of no further use.
  virtual std::expected<ScreenFrame, GrabError> grab() = 0;
  // Whether refresh() does anything: a grabber that always reads its target whole has no need.
  virtual bool refreshes() const { return false; }
  // The next grab reads the target whole, changed or not, as the first one does.
  virtual void refresh() {}
};

class ScreenGrabber {
 public:
  virtual ~ScreenGrabber() = default;
  // Fails when the target does not exist or cannot be grabbed.
  virtual std::expected<std::unique_ptr<FrameGrabber>, GrabError> open(const GrabSettings& settings) = 0;
  // Settles a chosen window before it is opened (the desktop's dialog runs now) and gives its size
  // in desktop pixels, which nothing else knows; open() then takes that choice. A grabber without
  // such a dialog has no chosen windows.
  virtual std::expected<SizeF, GrabError> choose(const GrabTarget&) { return std::unexpected(GrabError::targetGone()); }
  // Has the desktop's dialog, where there is one, choose the screen now (the display or the area's
  // display), so that a countdown comes after it; the next open() of a display or an area takes that
  // choice. A grabber without such a dialog has nothing to ask.
  virtual std::expected<void, GrabError> chooseScreen() { return {}; }
  // Gives up a choice that no open() took (a start cancelled during its countdown).
  virtual void forgetChoice() {}
};

}  // namespace vx
