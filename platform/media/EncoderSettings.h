#pragma once
// What a movie writer's inputs encode to.

#include <cstdint>

namespace vx {

enum class VideoCodec { h264, hevc };
// The profile, with the level left to the encoder.
enum class VideoProfile { h264High, hevcMain };

struct VideoSettings {
  VideoCodec codec = VideoCodec::h264;
  std::int64_t width = 0;
  std::int64_t height = 0;
  struct Compression {
    // Bits per second.
    std::int64_t averageBitRate = 0;
    // Frames from one key frame to the next, at most.
    std::int64_t maxKeyFrameInterval = 0;
    VideoProfile profileLevel = VideoProfile::h264High;
    bool operator==(const Compression&) const = default;
  } compression;
  // The frame rate the samples are expected at (their times decide), for the encoder's rate
  // control; 0 when unknown.
  std::int64_t expectedFrameRate = 0;

  bool operator==(const VideoSettings&) const = default;
};

// MPEG-4 AAC.
struct AudioSettings {
  int sampleRate = 48'000;
  int channels = 2;
  std::int64_t bitRate = 192'000;

  bool operator==(const AudioSettings&) const = default;
};

}  // namespace vx
