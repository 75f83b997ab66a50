#pragma once
// The failures of recording sound, each a short lower-case phrase that the capture errors show
// after their own sentence ("Could not write the recording: ...").

#include <string>
#include <utility>

namespace vx {

class AudioError {
 public:
  enum class Kind {
    // No sound server answered; the detail is the server's own reason.
    serverUnavailable,
    // The asked source does not exist; the detail is its name.
    sourceNotFound,
    // The server refused the stream or its format; the detail is the server's reason.
    streamFailed,
    // The stream ended while recording (the device went away or the server quit).
    streamLost,
    // Voice processing could not be set up; the detail says why.
    processingUnavailable,
    // start() on a stream that was started already.
    alreadyStarted,
  };

  explicit AudioError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const AudioError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
