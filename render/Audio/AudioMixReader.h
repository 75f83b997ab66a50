#pragma once
// Renders a built mix offline: block after block of 48 kHz stereo 32-bit floats from presentation
// time 0, each placed piece decoded, resampled, time-scaled with its pitch kept where its speed is
// not 1, shaped by its track's volume envelope and summed. This is what the movie writer's audio
// pass and the preview consume; only the pieces playing in the current block are open.

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "platform/media/MediaSample.h"
#include "render/Audio/AudioMix.h"
#include "render/Audio/AudioMixer.h"

namespace vx {

class AudioMixReader {
 public:
  static constexpr int sampleRate = 48'000;
  static constexpr int channels = 2;

  // Renders `result` from `start` seconds up to `duration` seconds (the composition's own length
  // when none). `cancelled` is looked at once per block. A start past 0 opens only the pieces
  // still playing there, each from its own place (a piece at its own speed is sought, a
  // time-scaled one is read up to it).
  AudioMixReader(AudioMixer::Result result, std::optional<double> duration = std::nullopt,
                 const std::atomic<bool>* cancelled = nullptr, double start = 0);
  ~AudioMixReader();
  AudioMixReader(const AudioMixReader&) = delete;
  AudioMixReader& operator=(const AudioMixReader&) = delete;

  // Frames of the whole render, counted from 0 (the start included).
  std::int64_t totalFrames() const { return total_; }
  // The frame the next block begins at.
  std::int64_t position() const { return position_; }
  // The next block of up to `frames` interleaved frames; an empty buffer once everything is given.
  // A piece that cannot be read or scaled ends the render with an error.
  std::expected<AudioBuffer, AudioMixError> next(std::int64_t frames);

 private:
  class Piece;
  AudioMixer::Result result_;
  const std::atomic<bool>* cancelled_;
  std::int64_t total_ = 0;
  std::int64_t position_ = 0;
  // Every segment, by start frame; `nextPiece_` is the first not yet opened.
  struct Pending {
    std::int64_t start = 0;
    std::size_t track = 0;
    const AudioSegment* segment = nullptr;
  };
  std::vector<Pending> pending_;
  std::size_t nextPiece_ = 0;
  std::vector<std::unique_ptr<Piece>> playing_;
};

}  // namespace vx
