#include "capture/CaptureError.h"

namespace vx {

std::string CaptureError::message() const {
  switch (kind_) {
    case Kind::writerFailed:
      return "Could not write the recording: " + detail_;
    case Kind::permissionDenied:
      return "Vexmara needs Screen Recording permission to capture your screen.";
    case Kind::noContent:
      return "No displays or windows are available to record.";
    case Kind::targetUnavailable:
      return "That window or display is no longer available.";
    case Kind::alreadyRecording:
      return "A recording is already in progress.";
    case Kind::notRecording:
      return "There is no recording in progress.";
    case Kind::screenCastFailed:
    case Kind::screenCastRefused:
    case Kind::partUnavailable:
      return detail_;
    case Kind::noPicture:
      return "The screen sent no picture, so nothing was recorded.";
    case Kind::noRoomToFinish:
      return "There is no room left on the disk to finish the recording. It is kept: make room on the disk, "
             "then recover it from the home window.";
    case Kind::readOnlyDiskToFinish:
      return "The disk became read-only, so the recording could not be finished there. What reached the disk "
             "is kept: once the disk can be written again, recover it from the home window.";
  }
  return {};
}

}  // namespace vx
