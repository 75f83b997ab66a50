// System audio's times on a sound server of the test's own: a beep played into the null sink at a
// known moment is stamped when the sink plays it, whether the recording began on an idle sink (which
// renders far ahead, in large blocks) or on one already playing.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioCapture.h"
#include "support/BeepTiming.h"
#include "support/PrivatePulseServer.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
constexpr int kRate = testing::beeps::kRate;
constexpr double kBeepHz = 1000;

// The left channel as heard, and the host time of each chunk's first frame.
struct Heard {
  std::mutex mutex;
  std::vector<float> left;
  std::vector<std::pair<std::size_t, double>> stamps;

  void add(const AudioChunk& chunk) {
    std::lock_guard lock(mutex);
    stamps.emplace_back(left.size(), chunk.hostTime);
    for (std::size_t i = 0; i < chunk.samples.size(); i += 2) left.push_back(chunk.samples[i]);
  }
  // The host time the stream gives the frame `index`.
  double hostTimeOf(std::size_t index) const {
    auto chunk = stamps.begin();
    while (chunk + 1 != stamps.end() && (chunk + 1)->first <= index) ++chunk;
    return chunk->second + static_cast<double>(index - chunk->first) / kRate;
  }
};

double seconds(testing::beeps::Clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
}

TEST(SystemAudioTiming, ABeepIsStampedWhenTheSinkPlaysItWhetherTheRecordingBeganIdleOrPlaying) {
  for (const bool playingFirst : {false, true}) {
    SCOPED_TRACE(playingFirst ? "begun on a playing sink" : "begun on an idle sink");
    testing::PrivatePulseServer pulse(playingFirst ? "system-audio-playing" : "system-audio-idle");
    if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio";
    std::optional<testing::BeepPlayer> player;
    if (playingFirst) {
      player.emplace(pulse.server(), "vnull", kBeepHz);
      ASSERT_TRUE(player->ready());
      std::this_thread::sleep_for(1s);
    }
    Heard heard;
    auto capture = makePulseAudioCapture(pulse.server());
    auto started = capture->start(AudioSourceChoice::systemAudio(), {kRate, 2},
                                  [&](const AudioChunk& chunk) { heard.add(chunk); });
    ASSERT_TRUE(started) << started.error().message();
    // Long enough for an idle sink to have rendered ahead and been heard so.
    std::this_thread::sleep_for(1500ms);
    if (!player) {
      player.emplace(pulse.server(), "vnull", kBeepHz);
      ASSERT_TRUE(player->ready());
      // The player places its beeps by the server's reports of its stream, which hold only once
      // the sink has left its idle latency for the player's.
      std::this_thread::sleep_for(1500ms);
    }
    // Two beeps, the second after the stream's times have had a while to drift.
    const auto first = testing::beeps::Clock::now() + 1000ms;
    const std::vector moments{first, first + 1500ms};
    for (const auto& moment : moments) player->beepAt(moment);
    std::this_thread::sleep_until(moments.back() + 600ms);
    capture->stop();

    std::lock_guard lock(heard.mutex);
    const std::vector<double> onsets = testing::beepOnsets(heard.left, 0, kBeepHz);
    const std::vector<testing::beeps::Clock::time_point> played = player->heard();
    ASSERT_EQ(onsets.size(), moments.size());
    ASSERT_EQ(played.size(), moments.size());
    for (std::size_t i = 0; i < moments.size(); ++i) {
      const double stamped = heard.hostTimeOf(static_cast<std::size_t>(onsets[i] * kRate));
      // Held to when the player measured its beep was heard rather than to the moment asked for: a
      // block that a busy machine writes late is heard late.
      EXPECT_NEAR(stamped, seconds(played[i]), 0.008)
          << "beep " << i << ", heard " << (seconds(played[i]) - seconds(moments[i])) * 1000
          << " ms after the moment asked for";
    }
  }
}

}  // namespace
}  // namespace vx
