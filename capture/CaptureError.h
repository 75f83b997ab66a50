#pragma once
// The errors of capture, each with the one sentence the application shows unchanged.

#include <string>
#include <utility>

namespace vx {

class CaptureError {
 public:
  enum class Kind {
    writerFailed,
    permissionDenied,
    noContent,
    targetUnavailable,
    alreadyRecording,
    notRecording,
    // The desktop's screen-sharing portal gave no screen; the detail is its whole sentence.
    screenCastFailed,
    // The person declined in the desktop's sharing dialog; the detail is the portal's sentence.
    screenCastRefused,
    // The disk filled up and the recording could not be finished there; its folder is kept.
    noRoomToFinish,
    // The disk turned read-only and the recording could not be finished there; its folder is kept.
    readOnlyDiskToFinish,
    // The take ended before the screen sent a single picture, so there is nothing to keep.
    noPicture,
    // A part of the program the recording is written with cannot be loaded; the detail is the
    // loader's whole sentence.
    partUnavailable
  };

  // `detail` is a short lower-case phrase from the writer ("microphone format unavailable").
  static CaptureError writerFailed(std::string detail) {
    return CaptureError(Kind::writerFailed, std::move(detail));
  }
  static CaptureError permissionDenied() { return CaptureError(Kind::permissionDenied); }
  static CaptureError noContent() { return CaptureError(Kind::noContent); }
  static CaptureError targetUnavailable() { return CaptureError(Kind::targetUnavailable); }
  static CaptureError alreadyRecording() { return CaptureError(Kind::alreadyRecording); }
  static CaptureError notRecording() { return CaptureError(Kind::notRecording); }
  static CaptureError noRoomToFinish() { return CaptureError(Kind::noRoomToFinish); }
  static CaptureError readOnlyDiskToFinish() { return CaptureError(Kind::readOnlyDiskToFinish); }
  static CaptureError noPicture() { return CaptureError(Kind::noPicture); }
  static CaptureError screenCastFailed(std::string message) {
    return CaptureError(Kind::screenCastFailed, std::move(message));
  }
  static CaptureError partUnavailable(std::string message) {
    return CaptureError(Kind::partUnavailable, std::move(message));
  }
  static CaptureError screenCastRefused(std::string message) {
    return CaptureError(Kind::screenCastRefused, std::move(message));
  }

  Kind kind() const { return kind_; }
  // The writer's phrase or the portal's sentence; empty for every other case.
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const CaptureError&) const = default;

 private:
  explicit CaptureError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
};

}  // namespace vx
