#pragma once
// Beeps placed in time on a sound server, and found again in what was heard: a player that plays
// silence into one sink without a break and a beep of its own tone from each moment asked for, and
// the onsets of the beeps of one tone in recorded samples. Shared by the tests that check picture
// and sound in step.

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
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
// asked for, and measures when each beep was really heard. The server's report of the stream's
// timing, asked for at each block, tells where the sink read the stream and how long it took to
// play what it read: a beep is placed by the last report, and its time is measured again by each
// later one until it is heard, so that a late block or a pause of the stream meanwhile shows in
// where it went. libpulse's own latency and clock interpolate between reports: on a busy machine
// they drifted by milliseconds over seconds, or came out a block off, while the reports stood still.
class BeepPlayer {
  static constexpr int kRate = beeps::kRate;
  static constexpr double kBeepSeconds = beeps::kBeepSeconds;
  static constexpr int kBlock = kRate * 5 / 1000;
  using Clock = beeps::Clock;

 public:
  BeepPlayer(const std::string& server, const std::string& sink, double frequency)
      : frequency_(frequency), loop_(pa_threaded_mainloop_new()) {
    if (!loop_) return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "sync test");
    if (!context_) return;
    pa_context_set_state_callback(context_, signal, this);
    if (pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOFLAGS, nullptr) < 0) return;
    if (pa_threaded_mainloop_start(loop_) < 0) return;
    started_ = true;
    pa_threaded_mainloop_lock(loop_);
    while (pa_context_get_state(context_) != PA_CONTEXT_READY) {
      if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
        pa_threaded_mainloop_unlock(loop_);
        return;
      }
      pa_threaded_mainloop_wait(loop_);
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    stream_ = pa_stream_new(context_, "beeps", &spec, nullptr);
    if (stream_) {
      pa_stream_set_state_callback(stream_, signalStream, this);
      pa_stream_set_write_callback(stream_, signalWritable, this);
      // A short buffer: a sink whose readers ask for little renders in small blocks.
      const std::uint32_t tlength = kRate * sizeof(float) * 20 / 1000;
      const pa_buffer_attr attr{std::uint32_t(-1), tlength, std::uint32_t(-1), std::uint32_t(-1),
                                std::uint32_t(-1)};
      const auto flags = static_cast<pa_stream_flags_t>(
          PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
      if (pa_stream_connect_playback(stream_, sink.c_str(), &attr, flags, nullptr, nullptr) == 0) {
        while (pa_stream_get_state(stream_) == PA_STREAM_CREATING) pa_threaded_mainloop_wait(loop_);
      }
      ready_ = pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    pa_threaded_mainloop_unlock(loop_);
    if (ready_) player_ = std::jthread([this](const std::stop_token& stop) { play(stop); });
  }
  ~BeepPlayer() {
    if (player_.joinable()) {
      player_.request_stop();
      pa_threaded_mainloop_lock(loop_);
      pa_threaded_mainloop_signal(loop_, 0);
      pa_threaded_mainloop_unlock(loop_);
      player_.join();
    }
    if (started_) pa_threaded_mainloop_stop(loop_);
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_threaded_mainloop_free(loop_);
  }
  BeepPlayer(const BeepPlayer&) = delete;
  BeepPlayer& operator=(const BeepPlayer&) = delete;

  bool ready() const { return ready_; }
  // A beep heard from `at` on; the moments come in order, each well after the one before.
  void beepAt(Clock::time_point at) {
    std::lock_guard lock(lock_);
    moments_.push_back(at);
  }
  // When each beep begun so far was heard, as last measured (for one still ahead, as it stands).
  std::vector<Clock::time_point> heard() {
    std::lock_guard lock(lock_);
    std::vector<Clock::time_point> times;
    for (const Beep& beep : beeps_) times.push_back(beep.heardAt);
    return times;
  }

 private:
  struct Beep {
    long firstSample;
    Clock::time_point heardAt;
    bool past = false;
  };

  static void signal(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<BeepPlayer*>(self)->loop_, 0);
  }
  static void signalStream(pa_stream*, void* self) {
    pa_threaded_mainloop_signal(static_cast<BeepPlayer*>(self)->loop_, 0);
  }
  static void signalWritable(pa_stream*, std::size_t, void* self) {
    pa_threaded_mainloop_signal(static_cast<BeepPlayer*>(self)->loop_, 0);
  }

  // Where sample 0 of the stream is heard, from the server's last report while the stream played:
  // the sample at its read position was heard the sink's latency after the report. Not libpulse's
  // interpolated clock, which drifted by milliseconds over seconds from reports that stood still.
  std::optional<Clock::time_point> heardOrigin() {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (!timing || !timing->playing || timing->read_index_corrupt) return std::nullopt;
    // The report's moment is on the wall clock, as the server read it.
    const auto wallMinusSteady =
        std::chrono::system_clock::now().time_since_epoch() - Clock::now().time_since_epoch();
    const auto reported = std::chrono::seconds(timing->timestamp.tv_sec) +
                          std::chrono::microseconds(timing->timestamp.tv_usec) - wallMinusSteady;
    const auto readAt =
        std::chrono::microseconds(timing->read_index / std::int64_t{sizeof(float)} * 1'000'000 / kRate);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        reported + std::chrono::microseconds(timing->sink_usec) - readAt));
  }

  void play(const std::stop_token& stop) {
    std::vector<float> block(kBlock);
    // Samples of the beep still to play, counted from its first.
    std::optional<long> beepSample;
    const long beepLength = std::lround(kBeepSeconds * kRate);
    long written = 0;
    pa_threaded_mainloop_lock(loop_);
    while (!stop.stop_requested() && PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
      if (pa_stream_writable_size(stream_) < block.size() * sizeof(float)) {
        pa_threaded_mainloop_wait(loop_);
        continue;
      }
      // Asked afresh at each block, so that each is placed by a report of its own moment.
      if (!timing_) timing_ = pa_stream_update_timing_info(stream_, nullptr, nullptr);
      if (timing_ && pa_operation_get_state(timing_) != PA_OPERATION_RUNNING) {
        pa_operation_unref(timing_);
        timing_ = nullptr;
      }
      const std::optional<Clock::time_point> origin = heardOrigin();
      const auto heardAt = [&](long sample) {
        return *origin + std::chrono::microseconds(sample * 1'000'000L / kRate);
      };
      {
        std::lock_guard lock(lock_);
        for (Beep& beep : beeps_) {
          if (beep.past || !origin) continue;
          beep.heardAt = heardAt(beep.firstSample);
          beep.past = beep.heardAt <= Clock::now();
        }
        for (int i = 0; i < kBlock; ++i) {
          if (origin && !moments_.empty() && heardAt(written + i) >= moments_.front()) {
            beepSample = 0;
            beeps_.push_back({written + i, heardAt(written + i)});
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
      }
      if (pa_stream_write(stream_, block.data(), block.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) <
          0)
        break;
      written += kBlock;
    }
    if (timing_) pa_operation_unref(timing_);
    timing_ = nullptr;
    pa_threaded_mainloop_unlock(loop_);
  }

  double frequency_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_operation* timing_ = nullptr;
  bool started_ = false;
  bool ready_ = false;
  std::mutex lock_;
  std::vector<Clock::time_point> moments_;
  std::vector<Beep> beeps_;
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
