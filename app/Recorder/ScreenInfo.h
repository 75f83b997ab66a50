#pragma once
// One display the recorder can record or cover with a panel, with its rectangle in the global and
// the window-list spaces (Coordinates.h).

#include <cstdint>
#include <string>
#include <vector>

#include "app/Recorder/Coordinates.h"
#include "core/Util/RectF.h"

namespace vx {

struct ScreenInfo {
  // The RandR output (or, for a monitor that shows none, its marked name atom), the capture
  // engine's "display-<id>".
  std::uint32_t id = 0;
  std::string name{};
  // Global points: origin at the primary display's bottom-left, y upward.
  RectF frame{};
  // Window-list points: origin at the primary display's top-left, y downward.
  RectF cgFrame{};
  // Device pixels per point.
  double scale = 1;

  bool operator==(const ScreenInfo&) const = default;

  // Every display, the primary one first, from the X server's RandR monitors (scales from Qt's
  // screens); without an X display, Qt's screens. Main thread.
  static std::vector<ScreenInfo> all();
  // The same for monitors already read.
  static std::vector<ScreenInfo> from(const DesktopSpace& space);
};

// The desktop's monitors as all() reads them, for converting root pixels. Main thread.
DesktopSpace currentDesktopSpace();

}  // namespace vx
