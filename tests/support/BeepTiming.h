#pragma once
// Beeps placed in time on a sound server, and found again in what was heard: a player that plays
// silence into one sink without a break and a beep of its own tone from each moment asked for, and
// the onsets of the beeps of one tone in recorded samples. Shared by the tests that check picture
// and sound in step.

#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "support/ToneMeasure.h"

namespace vx::testing {

namespace beeps {
constexpr int kRate = 48000;
constexpr double kBeepSeconds = 0.15;
using Clock = std::chrono::steady_clock;
}  // namespace beeps

// Plays silence into one sink without a break, and a beep of its own tone starting at each moment
// asked for: the stream's latency, asked as each block is written, tells when that block is heard,
// so the beep's first sample is heard at the moment itself (to within a block).
class BeepPlayer {
  static constexpr int kRate = beeps::kRate;
  static constexpr double kBeepSeconds = beeps::kBeepSeconds;
  using Clock = beeps::Clock;

 public:
  BeepPlayer(const std::string& server, const std::string& sink, double frequency) : frequency_(frequency) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    // A short buffer: a sink whose readers ask for little renders in small blocks.
    const std::uint32_t tlength = kRate * sizeof(float) * 20 / 1000;
    const pa_buffer_attr attr{std::uint32_t(-1), tlength, std::uint32_t(-1), std::uint32_t(-1),
                              std::uint32_t(-1)};
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "sync test", PA_STREAM_PLAYBACK, sink.c_str(), "beeps", &spec,
                            nullptr, &attr, &error);
    if (stream_) player_ = std::jthread([this](const std::stop_token& stop) { play(stop); });
  }
  ~BeepPlayer() {
    player_ = {};
    if (stream_) pa_simple_free(stream_);
  }
  bool ready() const { return stream_ != nullptr; }
  // A beep heard from `at` on; the moments come in order, each well after the one before.
  void beepAt(Clock::time_point at) {
    std::lock_guard lock(lock_);
    moments_.push_back(at);
  }

 private:
  void play(const std::stop_token& stop) {
    constexpr int kBlock = kRate * 5 / 1000;
    std::vector<float> block(kBlock);
    // Samples of the beep still to play, counted from its first.
    std::optional<long> beepSample;
    const long beepLength = std::lround(kBeepSeconds * kRate);
    while (!stop.stop_requested()) {
      int error = 0;
      const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
      const Clock::time_point heardAt = Clock::now() + std::chrono::microseconds(latency);
      bool waiting = false;
      Clock::time_point next{};
      {
        std::lock_guard lock(lock_);
        waiting = !moments_.empty();
        if (waiting) next = moments_.front();
      }
      for (int i = 0; i < kBlock; ++i) {
        const Clock::time_point sampleAt = heardAt + std::chrono::microseconds(i * 1'000'000L / kRate);
        if (waiting && sampleAt >= next) {
          beepSample = 0;
          waiting = false;
          std::lock_guard lock(lock_);
          moments_.erase(moments_.begin());
        }
        float value = 0;
        if (beepSample && *beepSample < beepLength) {
          value =
              0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency_ * *beepSample / kRate));
          ++*beepSample;
        }
        block[i] = value;
      }
      if (pa_simple_write(stream_, block.data(), block.size() * sizeof(float), &error) < 0) return;
    }
  }

  pa_simple* stream_ = nullptr;
  double frequency_;
  std::mutex lock_;
  std::vector<Clock::time_point> moments_;
  std::jthread player_;
};

// Where each beep of `frequency` starts in `samples` (the first at `start` seconds): where the tone
// rises out of silence, in windows of 4 ms. Not where it reaches its full level, since the voice
// processing of a microphone may bring a steady tone up slowly.
inline std::vector<double> beepOnsets(std::span<const float> samples, double start, double frequency) {
  using beeps::kRate, beeps::kBeepSeconds;
  constexpr int kWindow = kRate * 4 / 1000, kHop = kRate / 2000;
  std::vector<double> level;
  for (std::size_t from = 0; from + kWindow <= samples.size(); from += kHop) {
    const auto window = samples.subspan(from, kWindow);
    level.push_back(std::sqrt(toneShare(window, frequency, kRate)) * rms(window));
  }
  const double loudest = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
  std::vector<double> onsets;
  if (loudest < 0.02) return onsets;
  const std::size_t beepWindows = std::size_t(kRate * kBeepSeconds) / kHop;
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (level[i] < loudest / 10) continue;
    // Measured against this beep's own level, which the voice processing may have lowered.
    const auto beep = std::span(level).subspan(i, std::min(beepWindows, level.size() - i));
    const double own = *std::max_element(beep.begin(), beep.end());
    std::size_t first = i - std::min(i, std::size_t(kRate / 50) / kHop);
    while (level[first] < own / 5) ++first;
    // A window a fifth filled with the tone crossed the threshold: its start is where the tone began.
    onsets.push_back(start + (double(first * kHop) + kWindow * 0.8) / kRate);
    // Past this beep before looking for the next.
    i += std::size_t(kRate * (kBeepSeconds + 0.1)) / kHop;
  }
  return onsets;
}

}  // namespace vx::testing
