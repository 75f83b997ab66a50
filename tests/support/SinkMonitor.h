#pragma once
// What the test sound server's default sink plays, heard through its monitor: a test starts one
// before it plays, then waits for a tone, for any sound, or for silence to be heard. Hold
// SoundServerLock for as long as one listens, since other test processes play into the same sink.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/AudioCapture.h"
#include "support/ToneMeasure.h"

namespace vx::testing {

class SinkMonitor {
 public:
  static constexpr int kRate = 48'000;
  // Runs between looks at what was heard, so that the caller's event loop keeps turning.
  using Pump = std::function<void()>;

  SinkMonitor() : capture_(makePulseAudioCapture()) {
    auto started =
        capture_->start(AudioSourceChoice::systemAudio(), {kRate, 2}, [this](const AudioChunk& chunk) {
          std::lock_guard lock(mutex_);
          for (std::size_t i = 0; i < chunk.samples.size(); i += 2) left_.push_back(chunk.samples[i]);
        });
    if (!started) startError_ = started.error().message();
  }
  ~SinkMonitor() { capture_->stop(); }
  SinkMonitor(const SinkMonitor&) = delete;
  SinkMonitor& operator=(const SinkMonitor&) = delete;

  bool isListening() const { return startError_.empty(); }
  const std::string& startError() const { return startError_; }

  // Frames (of the left channel) heard so far: a mark to measure from.
  std::size_t heardFrames() const {
    std::lock_guard lock(mutex_);
    return left_.size();
  }

  // Waits until `seconds` more have been heard after `from`; the null sink's monitor takes a while
  // to begin, and what was played reaches it a little later.
  bool waitForFrames(std::size_t from, double seconds, std::chrono::milliseconds patience,
                     const Pump& pump = {}) const {
    const auto wanted = from + static_cast<std::size_t>(seconds * kRate);
    return waitUntil([&] { return heardFrames() >= wanted; }, patience, pump);
  }

  // Waits for a stretch of `window` seconds heard after `from` whose RMS is at least `level`; with
  // a `frequency`, most of that stretch's energy must also lie at it.
  bool waitForSound(std::size_t from, double level, std::chrono::milliseconds patience, const Pump& pump = {},
                    double frequency = 0, double window = 0.25) const {
    return waitUntil([&] { return loudest(from, window, frequency) >= level; }, patience, pump);
  }

  // The loudest RMS of any stretch of `window` seconds heard after `from` (of those at
  // `frequency`, when one is given).
  double loudest(std::size_t from, double window, double frequency = 0) const {
    std::lock_guard lock(mutex_);
    const auto size = static_cast<std::size_t>(window * kRate);
    double best = 0;
    // Stretches overlap by half, so that a short sound is never split between two.
    for (std::size_t at = from; at + size <= left_.size(); at += size / 2) {
      const std::span<const float> stretch(left_.data() + at, size);
      if (frequency > 0 && toneShare(stretch, frequency, kRate) < 0.5) continue;
      best = std::max(best, rms(stretch));
    }
    return best;
  }

 private:
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds patience,
                 const Pump& pump) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (pump) pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  std::unique_ptr<AudioCapture> capture_;
  std::string startError_;
  mutable std::mutex mutex_;
  std::vector<float> left_;
};

}  // namespace vx::testing
