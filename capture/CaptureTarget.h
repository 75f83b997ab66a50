#pragma once
// What one recording records: a display, a window, an application's windows or an area of a display.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "core/Util/RectF.h"

namespace vx {

struct CaptureTarget {
  struct Display {
    std::uint32_t displayID = 0;
    bool operator==(const Display&) const = default;
  };
  struct Window {
    std::uint32_t windowID = 0;
    bool operator==(const Window&) const = default;
  };
  struct Application {
    std::string bundleID;
    bool operator==(const Application&) const = default;
  };
  // An area in points, relative to the display's top-left corner.
  struct Region {
    std::uint32_t displayID = 0;
    RectF rect;
    bool operator==(const Region&) const = default;
  };

  // The window the desktop's own sharing dialog lets the person choose when the recording starts
  // (a Wayland portal); it has no id of ours.
  struct ChosenWindow {
    bool operator==(const ChosenWindow&) const = default;
  };

  std::variant<Display, Window, Application, Region, ChosenWindow> value = Display{};

  static CaptureTarget display(std::uint32_t displayID) { return {Display{displayID}}; }
  static CaptureTarget window(std::uint32_t windowID) { return {Window{windowID}}; }
  static CaptureTarget application(std::string bundleID) { return {Application{std::move(bundleID)}}; }
  static CaptureTarget chosenWindow() { return {ChosenWindow{}}; }
  static CaptureTarget region(std::uint32_t displayID, RectF rect) { return {Region{displayID, rect}}; }

  bool isRegion() const { return std::holds_alternative<Region>(value); }

  bool operator==(const CaptureTarget&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::CaptureTarget> {
  std::size_t operator()(const vx::CaptureTarget& target) const noexcept;
};
