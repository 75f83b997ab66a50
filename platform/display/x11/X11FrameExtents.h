#pragma once
// The frame a window manager draws around one of our windows, as it announces it
// (_NET_FRAME_EXTENTS), read through a connection the caller already holds (the toolkit's). The
// toolkit keeps the frame it read last until the window is next configured, which a window manager
// still making its frame leaves wrong; this reads it anew each time.

#include <cstdint>
#include <optional>

namespace vx {

struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// `connection` is an xcb_connection_t*. Absent where no window manager has set the property (none
// runs, or it has not framed the window yet) or the connection has failed.
std::optional<FrameExtents> readFrameExtents(void* connection, std::uint32_t window);

}  // namespace vx
