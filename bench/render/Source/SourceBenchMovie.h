#pragma once
// The movies the frame source benchmarks read: 1080p at 30 fps with moving content, and 1080p60 for
// playback, made once per run with the ffmpeg tool into a private temp folder.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::bench {

// A 1080p movie of moving content in a folder of its own, removed when the run ends.
class SourceBenchMovie {
 public:
  SourceBenchMovie(const std::string& name, int fps, double seconds, int keyFrameEvery)
      : folder_(testing::makeTestFolder("source-bench")), path_(folder_ / name) {
    const bool made = testing::runFFmpeg(
        fmt::format(
            "-f lavfi -i testsrc2=size=1920x1080:rate={}:duration={} -c:v libx264 -preset veryfast -g {} "
            "-pix_fmt yuv420p",
            fps, seconds, keyFrameEvery),
        path_);
    if (!made) std::abort();
  }
  ~SourceBenchMovie() { std::filesystem::remove_all(folder_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

constexpr int kMovieFps = 30;
constexpr double kMovieSeconds = 8;

// Made on first use; key frames every two seconds, as a screen recording has them.
inline const std::filesystem::path& sourceBenchMovie() {
  static const SourceBenchMovie movie("screen-1080p30.mov", kMovieFps, kMovieSeconds, 2 * kMovieFps);
  return movie.path();
}

constexpr int kPlaybackFps = 60;
constexpr double kPlaybackSeconds = 4;

// A 1080p60 recording for playback at its own pace, key frames every second; made on first use.
inline const std::filesystem::path& playbackBenchMovie() {
  static const SourceBenchMovie movie("screen-1080p60.mov", kPlaybackFps, kPlaybackSeconds, kPlaybackFps);
  return movie.path();
}

}  // namespace vx::bench
