#include "platform/display/WindowProtectionMark.h"

#include <cstdlib>
#include <cstring>

#include "platform/display/x11/XcbConnection.h"

namespace vx::WindowProtectionMark {

bool isEnabled(const char* allowCapture) {
  return allowCapture == nullptr || std::strcmp(allowCapture, "1") != 0;
}

bool isEnabled() { return isEnabled(std::getenv(kAllowCaptureVariable)); }

std::expected<void, DesktopError> mark(std::uint32_t windowID,
                                       const std::optional<std::string>& displayName) {
  auto connection = XcbConnection::open(displayName);
  if (!connection) return std::unexpected(connection.error());
  xcb_connection_t* c = connection->get();
  XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(kProperty.size()), kProperty.data()), nullptr));
  if (!atom) return std::unexpected(DesktopError::connectionLost());
  const std::uint32_t one = 1;
  // Checked, so that a window that has gone is reported rather than lost in the event queue.
  XcbReply<xcb_generic_error_t> error(
      xcb_request_check(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, windowID, atom->atom,
                                                       XCB_ATOM_CARDINAL, 32, 1, &one)));
  if (error || connection->hasFailed()) return std::unexpected(DesktopError::connectionLost());
  return {};
}

}  // namespace vx::WindowProtectionMark
