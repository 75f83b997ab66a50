#pragma once
// What a movie writer's inputs encode to.

#include <cstdint>

namespace vx {

enum class VideoCodec { h264, hevc, proRes422 };
// The profile, with the level left to the encoder.
enum class VideoProfile { h264High, hevcMain, proRes422 };

struct VideoSettings {
  VideoCodec codec = VideoCodec::h264;
  std::int64_t width = 0;
  std::int64_t height = 0;
  // Bit rate, key-frame interval and profile; ProRes has none of them and ignores them.
  struct Compression {
    // Bits per second.
    std::int64_t averageBitRate = 0;
    // Frames from one key frame to the next, at most.
    std::int64_t maxKeyFrameInterval = 0;
    VideoProfile profileLevel = VideoProfile::h264High;
    // Frames may be stored out of presentation order (B-frames): smaller finished movies. Recording
    // segments keep presentation order so that they end exactly where their last frame does.
    bool allowFrameReordering = false;
    bool operator==(const Compression&) const = default;
  } compression;
  // The frame rate the samples are expected at (their times decide), for the encoder's rate
  // control; 0 when unknown.
  std::int64_t expectedFrameRate = 0;
  // The frames come as they happen (a recording): the encoder holds none back to look ahead, so
  // that each reaches the file at once, whatever the frame rate a busy machine leaves.
  bool realTime = false;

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
