#include "render/Audio/VoiceIsolator.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/VoiceProcessor.h"

namespace vx::VoiceIsolator {

namespace {

// The suppressor's delay in frames at each rate it runs (its analysis window reaches into the next
// 10 ms frame, and the band splitting adds its own), measured by cross-correlating its output with
// its input.
constexpr std::int64_t kLatency8k = 122, kLatency16k = 243, kLatency32k = 491, kLatency48k = 335;

// Measured on the speech-plus-noise test: whether the suppressor's result had the better
// signal-to-noise ratio than the spectral denoiser's.
constexpr bool kMeasuredBetter = false;

VoiceProcessingSettings suppressionOnly() {
  VoiceProcessingSettings settings;
  settings.highPass = false;
  settings.noiseSuppression = true;
  settings.gainControl = false;
  return settings;
}

}  // namespace

bool supportsRate(int sampleRate) {
  return sampleRate == 8000 || sampleRate == 16000 || sampleRate == 32000 || sampleRate == 48000;
}

bool isAvailable() { return kMeasuredBetter; }

std::int64_t latencyFrames(int sampleRate) {
  switch (sampleRate) {
    case 8000:
      return kLatency8k;
    case 16000:
      return kLatency16k;
    case 32000:
      return kLatency32k;
    case 48000:
      return kLatency48k;
    default:
      return 0;
  }
}

Stream::Stream(int sampleRate, int channels, double mix)
    : channels_(channels),
      wet_(mix <= 0 ? 0.f : static_cast<float>(std::min(mix, 1.0))),
      latency_(latencyFrames(sampleRate)),
      input_(static_cast<std::size_t>(channels)),
      dry_(static_cast<std::size_t>(channels)),
      toSkip_(latency_) {}

Stream::~Stream() = default;

std::expected<std::unique_ptr<Stream>, Failure> Stream::make(int sampleRate, int channels, double mix) {
  if (!supportsRate(sampleRate) || channels <= 0) return std::unexpected(Failure{Failure::Kind::unavailable, ""});
  auto stream = std::unique_ptr<Stream>(new Stream(sampleRate, channels, mix));
  for (int c = 0; c < channels; ++c) {
    auto processor = makeWebRTCVoiceProcessor(sampleRate, suppressionOnly());
    if (!processor) return std::unexpected(Failure{Failure::Kind::unavailable, ""});
    stream->processors_.push_back(std::move(*processor));
  }
  return stream;
}

std::expected<void, Failure> Stream::push(const PlanarAudio& block, PlanarAudio& out) {
  if (block.size() != static_cast<std::size_t>(channels_)) {
    return std::unexpected(Failure{Failure::Kind::renderFailed, "could not allocate"});
  }
  for (std::size_t c = 0; c < block.size(); ++c) {
    input_[c].insert(input_[c].end(), block[c].begin(), block[c].end());
    dry_[c].insert(dry_[c].end(), block[c].begin(), block[c].end());
  }
  pushed_ += static_cast<std::int64_t>(block[0].size());
  return render(out);
}

std::expected<void, Failure> Stream::finish(PlanarAudio& out) {
  // The delay and one chunk of silence push the last real frames through.
  const std::int64_t tail = latency_ + kChunkFrames;
  for (auto& channel : input_) channel.insert(channel.end(), static_cast<std::size_t>(tail), 0.f);
  return render(out);
}

std::expected<void, Failure> Stream::render(PlanarAudio& out) {
  out.resize(static_cast<std::size_t>(channels_));
  const auto frame = static_cast<std::size_t>(processors_[0]->frameSize());
  std::size_t at = 0, used = 0;
  while (input_[0].size() - at >= frame) {
    for (std::size_t c = 0; c < input_.size(); ++c) {
      std::span<float> piece(input_[c].data() + at, frame);
      if (auto done = processors_[c]->process(piece); !done) {
        return std::unexpected(Failure{Failure::Kind::renderFailed, "status " + done.error().message()});
      }
    }
    // The first `latency_` wet frames are the suppressor's delay; the rest line up with the dry input.
    std::size_t from = 0;
    if (toSkip_ > 0) {
      from = static_cast<std::size_t>(std::min<std::int64_t>(toSkip_, static_cast<std::int64_t>(frame)));
      toSkip_ -= static_cast<std::int64_t>(from);
    }
    const std::size_t take = std::min<std::size_t>(frame - from, static_cast<std::size_t>(pushed_ - emitted_));
    for (std::size_t c = 0; c < input_.size(); ++c) {
      const float* wet = input_[c].data() + at + from;
      const float* dry = dry_[c].data() + used;
      for (std::size_t i = 0; i < take; ++i) out[c].push_back(wet[i] * wet_ + dry[i] * (1 - wet_));
    }
    used += take;
    emitted_ += static_cast<std::int64_t>(take);
    at += frame;
  }
  for (auto& channel : input_) channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(at));
  for (auto& channel : dry_) channel.erase(channel.begin(), channel.begin() + static_cast<std::ptrdiff_t>(used));
  return {};
}

std::expected<PlanarAudio, Failure> isolate(const PlanarAudio& buffer, int sampleRate, double mix) {
  auto stream = Stream::make(sampleRate, static_cast<int>(buffer.size()), mix);
  if (!stream) return std::unexpected(stream.error());
  PlanarAudio out(buffer.size());
  if (auto pushed = (*stream)->push(buffer, out); !pushed) return std::unexpected(pushed.error());
  if (auto done = (*stream)->finish(out); !done) return std::unexpected(done.error());
  return out;
}

}  // namespace vx::VoiceIsolator
