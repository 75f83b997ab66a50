#pragma once
// A movie assembled from pieces of other movies, and its export without encoding again: the
// compressed samples are copied into one QuickTime file.

#include <expected>
#include <filesystem>
#include <vector>

#include "platform/media/MediaError.h"

namespace vx {

struct MovieComposition {
  // The first `duration` seconds of the first video and/or audio track of `source`, placed at `at`
  // seconds of the composition.
  struct Insertion {
    std::filesystem::path source;
    double at = 0;
    double duration = 0;
    bool video = true;
    bool audio = false;
    bool operator==(const Insertion&) const = default;
  };
  std::vector<Insertion> insertions;

  bool operator==(const MovieComposition&) const = default;
};

// Writes `composition` to `output`. Audio is kept in step with the video: where the audio track has
// a hole between two pieces with audio, it is filled with silence.
std::expected<void, MediaError> exportPassthrough(const MovieComposition& composition,
                                                  const std::filesystem::path& output);

}  // namespace vx
