#pragma once
// The failures of writing, reading and joining movies, each a short lower-case phrase that the
// capture errors show after their own sentence ("Could not write the recording: ...").

#include <string>
#include <utility>

namespace vx {

class MediaError {
 public:
  enum class Kind {
    // The movie file could not be created, opened, read or removed.
    fileFailed,
    // No encoder for the asked codec in this build of the libraries.
    encoderUnavailable,
    // An encoder refused its settings or a sample.
    encoderFailed,
    // The container could not be written.
    writeFailed,
    // A movie could not be read.
    readFailed,
    // A call out of order (a sample before writing started, a second start).
    invalidState,
    // The file holds no track of the kind asked for (a movie without sound).
    noTrack,
    // The disk (or the file-size limit) left no room for the file to grow.
    noSpace,
    // The disk refuses every write (read-only): nothing more can be written there.
    readOnlyDisk,
  };

  MediaError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const { return kind_; }
  // What failed, for example "segment-003.mov did not open (Permission denied)".
  const std::string& message() const { return detail_; }

  bool operator==(const MediaError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vx
