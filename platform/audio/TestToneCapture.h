#pragma once
// A recording stream that makes a sine tone on a thread of its own, in 10 ms chunks stamped on the
// host clock: the deterministic microphone of the tests, beside the sound server's. The application
// never records from it.

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/Clock.h"

namespace vx {

struct TestTone {
  double frequency = 440;
  // Peak amplitude, 0…1.
  double amplitude = 0.5;
  bool operator==(const TestTone&) const = default;
};

class TestToneCapture final : public AudioCapture {
 public:
  explicit TestToneCapture(TestTone tone = TestTone(), const Clock& clock = hostClock());
  ~TestToneCapture() override;

  std::expected<void, AudioError> start(const AudioSourceChoice& source, const AudioStreamFormat& format,
                                        ChunkHandler onChunk, EndHandler onEnd = {}) override;
  void stop() override;
  AudioStreamFormat format() const override;

  // Ends the stream as a lost device would: the end handler runs with streamLost.
  void simulateLoss();

 private:
  void run(std::stop_token stop, ChunkHandler onChunk, EndHandler onEnd);

  const TestTone tone_;
  const Clock& clock_;
  mutable std::mutex mutex_;
  AudioStreamFormat format_;
  std::atomic<bool> lose_{false};
  std::jthread thread_;
};

}  // namespace vx
