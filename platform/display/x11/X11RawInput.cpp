#include "platform/display/x11/X11RawInput.h"

#include <xcb/xinput.h>

namespace vx::X11RawInput {

std::expected<std::uint8_t, DesktopError> announce(xcb_connection_t* c) {
  const auto missing = [] { return std::unexpected(DesktopError::extensionMissing("XInput 2")); };
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
  if (!extension || !extension->present) return missing();
  // 2.2, so that raw events arrive even while another client grabs the device; a 2.0 or 2.1 server
  // answers with its own version.
  XcbReply<xcb_input_xi_query_version_reply_t> version(
      xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
  if (!version) {
    if (xcb_connection_has_error(c)) return std::unexpected(DesktopError::connectionLost());
    return missing();
  }
  if (version->major_version < 2) return missing();
  return extension->major_opcode;
}

}  // namespace vx::X11RawInput
