// Recording from the test sound server: its 440 Hz source as the microphone and its null sink's
// monitor as the system audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/Clock.h"
#include "support/SoundServerLock.h"
#include "support/ToneMeasure.h"

namespace vx {
namespace {

struct Recorded {
  std::mutex mutex;
  std::vector<float> samples;
  std::vector<double> times;
  std::vector<std::size_t> frames;
};

class PulseAudioCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
  }

  // Records `seconds` from `source` and returns what came.
  static std::unique_ptr<Recorded> record(const AudioSourceChoice& source, AudioStreamFormat format,
                                          double seconds) {
    auto recorded = std::make_unique<Recorded>();
    auto capture = makePulseAudioCapture();
    auto started = capture->start(source, format, [&](const AudioChunk& chunk) {
      std::lock_guard lock(recorded->mutex);
      recorded->samples.insert(recorded->samples.end(), chunk.samples.begin(), chunk.samples.end());
      recorded->times.push_back(chunk.hostTime);
      recorded->frames.push_back(chunk.frameCount());
    });
    EXPECT_TRUE(started) << (started ? "" : started.error().message());
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    capture->stop();
    return recorded;
  }
};

TEST_F(PulseAudioCaptureTest, TheDefaultMicrophoneCarriesTheSineToneWithSmoothHostTimes) {
  const double before = hostClock().seconds();
  auto recorded = record(AudioSourceChoice::defaultInput(), {48'000, 1}, 2.5);
  const double after = hostClock().seconds();
  std::lock_guard lock(recorded->mutex);
  // The sound comes as it is heard, for as long as the stream ran, and is stamped when it was heard:
  // not before the stream began.
  EXPECT_GT(recorded->samples.size(), 48'000u * 2);
  EXPECT_LT(static_cast<double>(recorded->samples.size()), 48'000 * (after - before + 0.1));
  EXPECT_GT(testing::toneShare(recorded->samples, 440, 48'000), 0.9);
  ASSERT_GE(recorded->times.size(), 2u);
  EXPECT_GE(recorded->times.front(), before - 0.1);
  EXPECT_LE(recorded->times.front(), after);
  // Each chunk begins where the one before ended on the sample clock, or later when audio was lost.
  for (std::size_t i = 1; i < recorded->times.size(); ++i) {
    EXPECT_GE(recorded->times[i] - recorded->times[i - 1],
              static_cast<double>(recorded->frames[i - 1]) / 48'000 - 1e-6);
  }
}

TEST_F(PulseAudioCaptureTest, ANamedSourceIsRecordedInTheAskedFormat) {
  auto recorded = record(AudioSourceChoice::named("vsine"), {44'100, 2}, 2.5);
  std::lock_guard lock(recorded->mutex);
  ASSERT_GT(recorded->samples.size(), 2u * 44'100 / 4);
  ASSERT_EQ(recorded->samples.size() % 2, 0u);
  std::vector<float> left;
  for (std::size_t i = 0; i < recorded->samples.size(); i += 2) left.push_back(recorded->samples[i]);
  EXPECT_GT(testing::toneShare(left, 440, 44'100), 0.9);
}

TEST_F(PulseAudioCaptureTest, SystemAudioComesFromTheDefaultOutputsMonitor) {
  const testing::SoundServerLock soundServer;
  // A 1 kHz tone plays into the default output (the null sink) while its monitor is recorded. The
  // null sink starts with two seconds of latency, so the monitor takes most of a second to begin.
  const std::string index =
      testing::runCommand("pactl load-module module-sine sink=vnull frequency=1000 2>/dev/null");
  ASSERT_FALSE(index.empty()) << "could not play a tone into the null sink";
  auto recorded = record(AudioSourceChoice::systemAudio(), {48'000, 2}, 2.5);
  testing::runCommand("pactl unload-module " + index);
  std::lock_guard lock(recorded->mutex);
  ASSERT_GT(recorded->samples.size(), 2u * 48'000 / 4);
  std::vector<float> left;
  for (std::size_t i = 0; i < recorded->samples.size(); i += 2) left.push_back(recorded->samples[i]);
  EXPECT_GT(testing::toneShare(left, 1000, 48'000), 0.5);
}

TEST_F(PulseAudioCaptureTest, AnUnknownSourceIsRefusedByName) {
  auto capture = makePulseAudioCapture();
  auto started = capture->start(AudioSourceChoice::named("no-such-source"), {}, [](const AudioChunk&) {});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind(), AudioError::Kind::sourceNotFound);
  EXPECT_EQ(started.error().message(), "no such microphone (no-such-source)");
}

TEST_F(PulseAudioCaptureTest, AStreamStartsOnceAndStopsTwiceQuietly) {
  auto capture = makePulseAudioCapture();
  ASSERT_TRUE(capture->start(AudioSourceChoice::defaultInput(), {}, [](const AudioChunk&) {}));
  auto again = capture->start(AudioSourceChoice::defaultInput(), {}, [](const AudioChunk&) {});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind(), AudioError::Kind::alreadyStarted);
  capture->stop();
  capture->stop();
  // Stopped, it can record again.
  EXPECT_TRUE(capture->start(AudioSourceChoice::defaultInput(), {}, [](const AudioChunk&) {}));
}

TEST_F(PulseAudioCaptureTest, TheDevicesListMicrophonesAndMonitorsAndNameTheDefault) {
  auto devices = makePulseAudioDevices();
  auto sources = devices->sources();
  ASSERT_TRUE(sources);
  auto find = [&](const std::string& name) {
    return std::find_if(sources->begin(), sources->end(), [&](const auto& s) { return s.name == name; });
  };
  ASSERT_NE(find("vsine"), sources->end());
  EXPECT_FALSE(find("vsine")->isMonitor);
  ASSERT_NE(find("vnull.monitor"), sources->end());
  EXPECT_TRUE(find("vnull.monitor")->isMonitor);
  auto defaultInput = devices->defaultInputName();
  ASSERT_TRUE(defaultInput);
  EXPECT_EQ(*defaultInput, std::optional<std::string>("vsine"));
}

TEST(PulseAudioCaptureNoServer, NoServerIsReportedAsSuch) {
  auto capture = makePulseAudioCapture("unix:/nonexistent/vexmara/native");
  auto started = capture->start(AudioSourceChoice::defaultInput(), {}, [](const AudioChunk&) {});
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind(), AudioError::Kind::serverUnavailable);
  auto sources = makePulseAudioDevices("unix:/nonexistent/vexmara/native")->sources();
  ASSERT_FALSE(sources);
  EXPECT_EQ(sources.error().kind(), AudioError::Kind::serverUnavailable);
}

}  // namespace
}  // namespace vx
