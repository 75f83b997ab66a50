#pragma once
// The movies the frame source benchmarks read: 1080p at 30 fps with moving content, and 1080p60 for
// playback, made once per run with the ffmpeg tool into a private temp folder.

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::bench {

constexpr int kMovieFps = 30;
constexpr double kMovieSeconds = 8;

// Made on first use; its folder goes when the run ends.
inline const std::filesystem::path& sourceBenchMovie() {
  struct Movie {
    std::filesystem::path folder = testing::makeTestFolder("source-bench");
    std::filesystem::path path = folder / "screen-1080p30.mov";
    ~Movie() { std::filesystem::remove_all(folder); }
  };
  static const Movie movie;
  // Key frames every two seconds, as a screen recording has them.
  static const bool made = testing::runFFmpeg(
      fmt::format(
          "-f lavfi -i testsrc2=size=1920x1080:rate={}:duration={} -c:v libx264 -preset veryfast -g {} "
          "-pix_fmt yuv420p",
          kMovieFps, kMovieSeconds, 2 * kMovieFps),
      movie.path);
  if (!made) std::abort();
  return movie.path;
}

constexpr int kPlaybackFps = 60;
constexpr double kPlaybackSeconds = 4;

// A 1080p60 recording for playback at its own pace, key frames every second; made on first use.
inline const std::filesystem::path& playbackBenchMovie() {
  struct Movie {
    std::filesystem::path folder = testing::makeTestFolder("source-bench-60");
    std::filesystem::path path = folder / "screen-1080p60.mov";
    ~Movie() { std::filesystem::remove_all(folder); }
  };
  static const Movie movie;
  static const bool made = testing::runFFmpeg(
      fmt::format(
          "-f lavfi -i testsrc2=size=1920x1080:rate={}:duration={} -c:v libx264 -preset veryfast -g {} "
          "-pix_fmt yuv420p",
          kPlaybackFps, kPlaybackSeconds, kPlaybackFps),
      movie.path);
  if (!made) std::abort();
  return movie.path;
}

}  // namespace vx::bench
