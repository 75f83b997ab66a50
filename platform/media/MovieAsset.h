#pragma once
// What a movie file holds, as read from the file itself.

#include <expected>
#include <filesystem>

#include "platform/media/MediaError.h"

namespace vx {

struct MovieInfo {
  // The longest track, seconds.
  double duration = 0;
  int videoTracks = 0;
  int audioTracks = 0;

  bool operator==(const MovieInfo&) const = default;
};

std::expected<MovieInfo, MediaError> loadMovieInfo(const std::filesystem::path& path);

}  // namespace vx
