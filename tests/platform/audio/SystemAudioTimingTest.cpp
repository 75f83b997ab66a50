// Recorded sound's times on a sound server of the test's own: a beep played into a null sink is
// stamped when the sink plays it, whether the recording began on an idle sink (which renders far
// ahead, in large blocks, and hands its monitor nothing until the block it rendered is played out),
// on a suspended one (woken by the recording) or on one already playing; heard through the sink's
// monitor (system audio) and through a source remapped from it (a microphone that delivers in
// blocks of 10 ms). The first beep comes as soon as the player's stream plays, as the first sound
// of a desktop does.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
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

// The first channel as heard, and the host time of each chunk's first frame.
struct Heard {
  std::mutex mutex;
  std::vector<float> left;
  std::vector<std::pair<std::size_t, double>> stamps;

  void add(const AudioChunk& chunk) {
    std::lock_guard lock(mutex);
    stamps.emplace_back(left.size(), chunk.hostTime);
    const auto channels = static_cast<std::size_t>(chunk.format.channels);
    for (std::size_t i = 0; i < chunk.samples.size(); i += channels) left.push_back(chunk.samples[i]);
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

enum class SinkAtStart { idle, suspended, playing };

struct Road {
  const char* name;
  SinkAtStart sink;
  // The sink the beeps go into, and what records them.
  const char* beepSink;
  bool microphone;
};

TEST(SystemAudioTiming, EachBeepIsStampedWhenTheSinkPlaysItWhetherItWasIdleSuspendedOrPlaying) {
  const Road roads[] = {
      {"system audio, idle sink", SinkAtStart::idle, "vnull", false},
      {"system audio, suspended sink", SinkAtStart::suspended, "vnull", false},
      {"system audio, playing sink", SinkAtStart::playing, "vnull", false},
      {"remapped microphone, idle sink", SinkAtStart::idle, "vmic", true},
      {"remapped microphone, suspended sink", SinkAtStart::suspended, "vmic", true},
      {"remapped microphone, playing sink", SinkAtStart::playing, "vmic", true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    std::string modules =
        "--load='module-null-sink sink_name=vmic' "
        "--load='module-remap-source source_name=vmicin master=vmic.monitor'";
    if (road.sink == SinkAtStart::suspended) modules += " --load='module-suspend-on-idle timeout=1'";
    testing::PrivatePulseServer pulse("audio-timing", modules);
    if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio";
    std::optional<testing::BeepPlayer> player;
    if (road.sink == SinkAtStart::playing) {
      player.emplace(pulse.server(), road.beepSink, kBeepHz);
      ASSERT_TRUE(player->ready());
      // Until the sink has played out the block it rendered before anyone asked for less.
      std::this_thread::sleep_for(2500ms);
    } else if (road.sink == SinkAtStart::suspended) {
      ASSERT_TRUE(pulse.waitForSink(road.beepSink, "SUSPENDED"));
    }
    Heard heard;
    auto capture = makePulseAudioCapture(pulse.server());
    const AudioSourceChoice source =
        road.microphone ? AudioSourceChoice::named("vmicin") : AudioSourceChoice::systemAudio();
    auto started = capture->start(source, {kRate, road.microphone ? 1 : 2},
                                  [&](const AudioChunk& chunk) { heard.add(chunk); });
    ASSERT_TRUE(started) << started.error().message();
    // The first sound at once, the rest at irregular times after it.
    if (!player) {
      player.emplace(pulse.server(), road.beepSink, kBeepHz);
      ASSERT_TRUE(player->ready());
    }
    const auto first = testing::beeps::Clock::now() + 100ms;
    std::vector moments{first};
    for (const auto gap : {2300ms, 700ms, 1100ms}) moments.push_back(moments.back() + gap);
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
      // sink still playing out an idle block plays it late, and a block that a busy machine writes
      // late is heard late.
      // Within the smoothing of the stream's times, which follow on from one chunk to the next
      // while the server's reports stay within 8 ms of it.
      EXPECT_NEAR(stamped, seconds(played[i]), 0.010)
          << "beep " << i << ", heard " << (seconds(played[i]) - seconds(moments[i])) * 1000
          << " ms after the moment asked for, stamped " << (stamped - seconds(played[i])) * 1000
          << " ms from when it was heard";
    }
  }
}

}  // namespace
}  // namespace vx
