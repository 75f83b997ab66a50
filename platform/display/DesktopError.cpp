#include "platform/display/DesktopError.h"

namespace vx {

std::string DesktopError::message() const {
  switch (kind_) {
    case Kind::connectionFailed:
      return detail_.empty() ? "Could not connect to the X display: DISPLAY is not set."
                             : "Could not connect to the X display " + detail_ + ".";
    case Kind::connectionLost:
      return "The connection to the X display was lost.";
    case Kind::extensionMissing:
      return "The X display lacks the " + detail_ + " extension.";
    case Kind::systemCallFailed:
      return "Could not watch the desktop: " + detail_ + ".";
    case Kind::windowGone:
      return "The window is no longer on the X display.";
  }
  return {};
}

}  // namespace vx
