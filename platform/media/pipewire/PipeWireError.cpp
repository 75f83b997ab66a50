#include "platform/media/pipewire/PipeWireError.h"

namespace vx {

std::string PipeWireError::message() const {
  switch (kind_) {
    case Kind::connectionFailed:
      return "Could not connect to PipeWire to receive the screen.";
    case Kind::streamFailed:
      return "The screen stream from PipeWire could not be started: " + detail_ + ".";
    case Kind::noPictures:
      return "The screen sent no picture to record: the desktop shared it, but its stream carried nothing to see.";
  }
  return {};
}

}  // namespace vx
