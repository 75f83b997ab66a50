#pragma once
// One monitor of the desktop as the display server reports it.

#include <cstdint>
#include <string>

#include "core/Util/RectF.h"

namespace vx {

struct DisplayInfo {
  // The RandR output that shows the monitor (for a monitor that shows none, its name atom with the top
  // bit set); "display-<id>" names it everywhere in the system.
  std::uint32_t id = 0;
  // The output's name, "HDMI-1".
  std::string name{};
  // Pixels in root-window coordinates: origin at the top-left of the whole desktop, y downwards.
  RectF frame{};
  // The primary monitor ("Main Display"); exactly one display of a listing has it.
  bool isMain = false;

  bool operator==(const DisplayInfo&) const = default;
};

}  // namespace vx
