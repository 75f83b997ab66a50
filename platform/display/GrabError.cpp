#include "platform/display/GrabError.h"

namespace vx {

std::string GrabError::message() const {
  switch (kind_) {
    case Kind::connectionFailed:
      return "Could not connect to the X display " + detail_ + " to record the screen.";
    case Kind::connectionLost:
      return "The connection to the X display was lost while recording the screen.";
    case Kind::extensionMissing:
      return "The X display lacks the " + detail_ + " extension needed to record the screen.";
    case Kind::targetGone:
      return "The window or display being recorded is no longer there.";
    case Kind::outOfMemory:
      return "Could not get memory for the screen pictures: " + detail_ + ".";
    case Kind::screenCastFailed:
    case Kind::screenCastRefused:
      return detail_;
    case Kind::sharingEnded:
      return "The desktop stopped sharing the screen.";
  }
  return {};
}

}  // namespace vx
