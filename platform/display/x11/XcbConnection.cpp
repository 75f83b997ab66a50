#include "platform/display/x11/XcbConnection.h"

#include <utility>

namespace vx {

std::expected<XcbConnection, DesktopError> XcbConnection::open(
    const std::optional<std::string>& displayName) {
  const char* env = std::getenv("DISPLAY");
  const std::string shownName = displayName ? *displayName : (env ? env : "");
  // xcb would fall back on nothing sensible without a name; say DISPLAY is missing instead.
  if (shownName.empty()) return std::unexpected(DesktopError::connectionFailed(""));

  int screenNumber = 0;
  XcbConnection result;
  result.connection_.reset(xcb_connect(shownName.c_str(), &screenNumber));
  if (!result.connection_ || result.hasFailed()) {
    return std::unexpected(DesktopError::connectionFailed(shownName));
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(result.get()));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return std::unexpected(DesktopError::connectionFailed(shownName));
  result.root_ = screens.data->root;
  result.screenNumber_ = screenNumber;
  result.displayName_ = shownName;
  return result;
}

}  // namespace vx
