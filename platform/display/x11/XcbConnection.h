#pragma once
// One connection to an X server through xcb, closed with its owner, and the small helpers every
// request of the backend uses.

#include <xcb/xcb.h>

#include <cstdlib>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/DesktopError.h"

namespace vx {

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
// A reply or error of xcb, which the caller frees.
template <class T>
using XcbReply = std::unique_ptr<T, XcbFree>;

class XcbConnection {
 public:
  // `displayName` absent: $DISPLAY.
  static std::expected<XcbConnection, DesktopError> open(const std::optional<std::string>& displayName);

  xcb_connection_t* get() const { return connection_.get(); }
  xcb_window_t root() const { return root_; }
  // The screen of the display name (":0.1" is screen 1), whose root root() is.
  int screenNumber() const { return screenNumber_; }
  // The name connected to, so that other threads can open their own connection to the same server.
  const std::optional<std::string>& displayName() const { return displayName_; }
  bool hasFailed() const { return xcb_connection_has_error(get()) != 0; }

 private:
  XcbConnection() = default;

  struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
  };
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  xcb_window_t root_ = 0;
  int screenNumber_ = 0;
  std::optional<std::string> displayName_;
};

}  // namespace vx
