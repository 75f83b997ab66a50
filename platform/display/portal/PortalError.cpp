#include "platform/display/portal/PortalError.h"

namespace vx {

std::string PortalError::message() const {
  switch (kind_) {
    case Kind::busUnavailable:
      return "Could not reach the desktop's session bus to ask for the screen.";
    case Kind::portalMissing:
      return "This desktop has no screen-sharing portal (xdg-desktop-portal with a backend for the desktop), "
             "so the screen cannot be recorded.";
    case Kind::refused:
      return "Screen recording was not allowed in the desktop's sharing dialog.";
    case Kind::failed:
      return "The desktop's screen-sharing portal could not start the recording: " + detail_ + ".";
    case Kind::timedOut:
      return "The desktop's screen-sharing portal did not answer.";
  }
  return {};
}

}  // namespace vx
