#pragma once
// The failures of recording a camera, each a short lower-case phrase that the capture errors show
// after their own sentence ("Could not write the recording: ...").

#include <string>
#include <utility>

namespace vx {

class CameraError {
 public:
  enum class Kind {
    // No camera has the asked identifier.
    deviceNotFound,
    // The device would not open or answer; the detail is the system's reason.
    openFailed,
    // The device offers no picture format we can read.
    formatUnsupported,
    // Streaming could not start; the detail is the system's reason.
    streamFailed,
    // The device stopped delivering while recording (unplugged).
    deviceLost,
    // start() on a camera that runs.
    alreadyStarted,
  };

  explicit CameraError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const CameraError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
