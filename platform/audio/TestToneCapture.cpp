#include "platform/audio/TestToneCapture.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/dispatch/WorkerStop.h"

namespace vx {

namespace {
// Chunks of 10 ms, the size a sound server typically delivers at low latency.
constexpr int kChunksPerSecond = 100;
}  // namespace

TestToneCapture::TestToneCapture(TestTone tone, const Clock& clock) : tone_(tone), clock_(clock) {}

TestToneCapture::~TestToneCapture() { stop(); }

std::expected<void, AudioError> TestToneCapture::start(const AudioSourceChoice&,
                                                       const AudioStreamFormat& format, ChunkHandler onChunk,
                                                       EndHandler onEnd) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return std::unexpected(AudioError(AudioError::Kind::alreadyStarted));
  if (format.sampleRate <= 0 || format.channels <= 0) {
    return std::unexpected(AudioError(AudioError::Kind::streamFailed, "unusable format"));
  }
  format_ = format;
  thread_ = std::jthread([this, onChunk = std::move(onChunk),
                          onEnd = std::move(onEnd)](std::stop_token stop) { run(stop, onChunk, onEnd); });
  return {};
}

void TestToneCapture::stop() {
  stopWorker(thread_, mutex_);
}

AudioStreamFormat TestToneCapture::format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

void TestToneCapture::simulateLoss() { lose_ = true; }

void TestToneCapture::run(std::stop_token stop, ChunkHandler onChunk, EndHandler onEnd) {
  const AudioStreamFormat format = this->format();
  const int frames = format.sampleRate / kChunksPerSecond;
  std::vector<float> samples(static_cast<std::size_t>(frames * format.channels));
  const auto start = clock_.now();
  const double step = 2 * std::numbers::pi * tone_.frequency / format.sampleRate;
  for (std::int64_t chunk = 0; !stop.stop_requested(); ++chunk) {
    // Each chunk is handed over once it has been "captured" in full, as a device would.
    const auto captured = start + std::chrono::nanoseconds(chunk * 1'000'000'000LL / kChunksPerSecond);
    const auto ready = captured + std::chrono::nanoseconds(1'000'000'000LL / kChunksPerSecond);
    if (!clock_.sleepUntil(ready, stop)) return;
    if (lose_) {
      if (onEnd) onEnd(AudioError(AudioError::Kind::streamLost));
      return;
    }
    const std::int64_t first = chunk * frames;
    for (int i = 0; i < frames; ++i) {
      const float value =
          static_cast<float>(tone_.amplitude * std::sin(step * static_cast<double>(first + i)));
      for (int c = 0; c < format.channels; ++c)
        samples[static_cast<std::size_t>(i * format.channels + c)] = value;
    }
    if (onChunk) {
      onChunk(AudioChunk{samples, format, std::chrono::duration<double>(captured).count(), 0});
    }
  }
}

}  // namespace vx
