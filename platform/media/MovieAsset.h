#pragma once
// What a movie file holds, as read from the file itself.

#include <cstdint>
#include <expected>
#include <filesystem>

#include "platform/media/MediaError.h"

namespace vx {

struct MovieInfo {
  // The longest track, seconds.
  double duration = 0;
  // The longest video track, seconds; 0 without one. A movie written in fragments has no edit list
  // to hide its sound's encoder delay, so its sound track is that much longer than its picture.
  double videoDuration = 0;
  int videoTracks = 0;
  int audioTracks = 0;
  // Where the first audio track's first sample sits on the movie's clock, and how long the track
  // plays from there, seconds; 0 without one. System audio that began after the first frame starts
  // late in its movie.
  double audioStart = 0;
  double audioDuration = 0;
  // The frames of the first video track whose bytes are whole in the file; 0 without one.
  std::int64_t videoFrames = 0;

  bool operator==(const MovieInfo&) const = default;
};

std::expected<MovieInfo, MediaError> loadMovieInfo(const std::filesystem::path& path);

}  // namespace vx
