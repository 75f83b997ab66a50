#pragma once
// Timed samples handed to a movie writer: a screen picture or a stretch of audio, with a
// presentation time and a duration. The payload is shared and never changed, so a sample is copied
// with new timing without copying its pixels or its audio.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/media/MediaTime.h"
#include "platform/media/PixelBuffer.h"
#include "platform/media/PlanarPicture.h"

namespace vx {

// A BGRA `image`, or (when `image` is empty) a `planar` picture already in the encoder's layout.
struct VideoSample {
  std::shared_ptr<const PixelBuffer> image;
  MediaTime presentationTime;
  MediaTime duration;
  std::shared_ptr<const PlanarPicture> planar{};

  VideoSample withTiming(MediaTime presentation, MediaTime newDuration) const {
    return {image, presentation, newDuration, planar};
  }
};

// Interleaved 32-bit float samples, channel after channel within each frame.
struct AudioBuffer {
  int sampleRate = 48'000;
  int channels = 2;
  std::vector<float> samples;

  std::size_t frameCount() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
};

struct AudioSample {
  std::shared_ptr<const AudioBuffer> audio;
  MediaTime presentationTime;
  MediaTime duration;

  AudioSample withTiming(MediaTime presentation, MediaTime newDuration) const {
    return {audio, presentation, newDuration};
  }
};

}  // namespace vx
