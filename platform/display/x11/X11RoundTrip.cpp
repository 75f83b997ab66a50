#include "platform/display/x11/X11RoundTrip.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "platform/display/x11/XcbConnection.h"

namespace vx {

void waitForServer(void* connection) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (!c || xcb_connection_has_error(c)) return;
  // Any request with a reply will do: the server answers requests in the order they came.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::optional<std::pair<int, int>> windowSize(void* connection, std::uint32_t window) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (!c || window == 0 || xcb_connection_has_error(c)) return std::nullopt;
  const XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!geometry) return std::nullopt;
  return std::pair<int, int>(geometry->width, geometry->height);
}

bool waitForWindowSize(void* connection, std::uint32_t window, int width, int height,
                       std::chrono::milliseconds longest) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  if (!c || window == 0 || xcb_connection_has_error(c)) return false;
  // A window manager answers a request within a frame or two of its own.
  constexpr auto kLook = std::chrono::milliseconds(2);
  for (const auto deadline = std::chrono::steady_clock::now() + longest;;
       std::this_thread::sleep_for(kLook)) {
    const auto size = windowSize(c, window);
    if (!size) return false;
    if (size->first == width && size->second == height) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

}  // namespace vx
