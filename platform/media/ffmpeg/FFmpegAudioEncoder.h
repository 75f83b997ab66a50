#pragma once
// Turns timed float audio into AAC packets at a fixed rate and layout. Audio is kept on its own
// sample clock: a hole between buffers becomes silence and an overlap is cut, so that the track
// stays in step with the times the buffers were given.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "platform/media/EncoderSettings.h"
#include "platform/media/MediaError.h"
#include "platform/media/MediaSample.h"
#include "platform/media/ffmpeg/FFmpegSupport.h"

namespace vx::ffmpeg {

class FFmpegAudioEncoder {
 public:
  static std::expected<std::unique_ptr<FFmpegAudioEncoder>, MediaError> open(const AudioSettings& settings,
                                                                             bool globalHeader);

  const AVCodecContext& context() const { return *context_; }
  int sampleRate() const { return context_->sample_rate; }

  // `buffer` (any rate and channel count), its first frame at sample `at` of the output rate.
  std::expected<void, MediaError> append(const AudioBuffer& buffer, std::int64_t at, const PacketSink& sink);
  // `frames` of silence after what was given so far (from sample `at` when nothing was).
  std::expected<void, MediaError> appendSilence(std::int64_t at, std::int64_t frames, const PacketSink& sink);
  // Encodes what is left and drains the encoder.
  std::expected<void, MediaError> flush(const PacketSink& sink);

 private:
  std::expected<void, MediaError> place(std::int64_t at, std::int64_t frames);
  std::expected<void, MediaError> writeSilence(std::int64_t frames);
  std::expected<void, MediaError> encodeFull(const PacketSink& sink);
  std::expected<void, MediaError> encodeFrame(int frames, const PacketSink& sink);
  std::expected<void, MediaError> send(AVFrame* frame, const PacketSink& sink);

  CodecContextPtr context_;
  SwrPtr resampler_;
  int resamplerRate_ = 0, resamplerChannels_ = 0;
  FifoPtr fifo_;
  // Output sample of the first frame in the fifo.
  std::optional<std::int64_t> fifoStart_;
  // Leading frames of the next buffer to leave out (it overlaps what came before).
  std::int64_t skip_ = 0;
  FramePtr frame_;
  PacketPtr packet_;
};

}  // namespace vx::ffmpeg
