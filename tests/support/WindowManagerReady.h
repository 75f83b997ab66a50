#pragma once
// Waits until a window manager just started on a test's own X server manages the windows mapped
// there. Openbox announces itself on the root (_NET_SUPPORTING_WM_CHECK) before it has read its
// settings and theme and entered its event loop; a map request sent meanwhile is read into openbox's
// own queue by one of its start-up round trips, and its loop, which waits for the connection to
// have more to read, leaves it there until some other event comes: the window stays unmapped.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/TestXServer.h"

namespace vx::testing {

namespace window_manager_ready_detail {

inline std::vector<xcb_window_t> rootWindows(TestXClient& x, const char* property) {
  auto* reply = xcb_get_property_reply(
      x.get(), xcb_get_property(x.get(), 0, x.root(), x.atom(property), XCB_ATOM_WINDOW, 0, 1024), nullptr);
  std::vector<xcb_window_t> windows;
  if (reply && reply->format == 32) {
    const auto* words = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    windows.assign(words, words + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return windows;
}

inline bool listed(TestXClient& x, xcb_window_t window) {
  const std::vector<xcb_window_t> clients = rootWindows(x, "_NET_CLIENT_LIST");
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

}  // namespace window_manager_ready_detail

// True once a window manager has announced itself on `x`'s server and then managed a probe window
// of this client's own (listed it among its clients and mapped it), and forgotten it again once it
// was destroyed. While the probe waits, a property of the root is changed now and then: an event
// openbox listens for, which wakes its loop onto the requests it has queued.
inline bool waitUntilWindowManagerManages(TestXClient& x, std::chrono::milliseconds limit) {
  using namespace window_manager_ready_detail;
  const auto until = std::chrono::steady_clock::now() + limit;
  const auto waitFor = [&](auto&& done, auto&& meanwhile) {
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      meanwhile();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  };
  const auto nothing = [] {};
  if (!waitFor([&] { return rootWindows(x, "_NET_SUPPORTING_WM_CHECK").size() == 1; }, nothing)) return false;

  const xcb_window_t probe = x.createWindow({.netTitle = "window manager probe", .width = 16, .height = 16});
  const xcb_atom_t wake = x.atom("_VEXMARA_TEST_WAKE");
  std::uint32_t pokes = 0;
  const bool managed = waitFor([&] { return listed(x, probe) && x.isViewable(probe); },
                               [&] {
                                 ++pokes;
                                 xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), wake,
                                                     XCB_ATOM_CARDINAL, 32, 1, &pokes);
                                 x.sync();
                               });
  x.destroyWindow(probe);
  x.deleteRootProperty("_VEXMARA_TEST_WAKE");
  return managed && waitFor([&] { return !listed(x, probe); }, nothing);
}

}  // namespace vx::testing
