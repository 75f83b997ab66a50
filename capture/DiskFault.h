#pragma once
// What a writer's failure means for a recording: a disk that will not let its files grow ends it,
// any other failure is the one file's own.

#include <optional>

#include "capture/RecordingFault.h"
#include "platform/media/MediaError.h"

namespace vx {

inline std::optional<RecordingFault::Kind> diskFaultOf(const std::optional<MediaError>& error) {
  if (!error) return std::nullopt;
  if (error->kind() == MediaError::Kind::noSpace) return RecordingFault::Kind::diskFull;
  if (error->kind() == MediaError::Kind::readOnlyDisk) return RecordingFault::Kind::diskReadOnly;
  return std::nullopt;
}

}  // namespace vx
