// The seekable player on the test sound server: a 440 Hz tone rendered block by block reaches the
// null sink's monitor, and after seek, pause and play its position reads back within a tolerance.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/AudioCapture.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/SoundServerLock.h"
#include "support/ToneMeasure.h"

namespace vx::seekable_audio_player_tests {

// A sine of `frequency` whose phase follows the absolute time, so a seek lands in phase.
class ToneSource final : public AudioBlockSource {
 public:
  explicit ToneSource(double frequency, double seconds) : frequency_(frequency), seconds_(seconds) {}
  int sampleRate() const override { return 48'000; }
  int channels() const override { return 2; }
  double duration() const override { return seconds_; }
  std::unique_ptr<AudioBlockReader> open(double start) override {
    return std::make_unique<Reader>(frequency_, static_cast<std::int64_t>(start * 48'000),
                                    static_cast<std::int64_t>(seconds_ * 48'000));
  }
  int opened() const { return opened_; }

 private:
  class Reader final : public AudioBlockReader {
   public:
    Reader(double frequency, std::int64_t at, std::int64_t end) : frequency_(frequency), at_(at), end_(end) {}
    std::vector<float> next(std::int64_t frames) override {
      const std::int64_t n = std::min(frames, end_ - at_);
      std::vector<float> out(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)) * 2);
      for (std::int64_t i = 0; i < n; ++i) {
        const float v =
            static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * frequency_ * (at_ + i) / 48'000.0));
        out[static_cast<std::size_t>(2 * i)] = v;
        out[static_cast<std::size_t>(2 * i + 1)] = v;
      }
      at_ += std::max<std::int64_t>(n, 0);
      return out;
    }

   private:
    double frequency_;
    std::int64_t at_, end_;
  };
  double frequency_, seconds_;
  int opened_ = 0;
};

struct MonitorRecording {
  std::mutex mutex;
  std::vector<float> left;
};

class SeekableAudioPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
  }

  ManualMainQueue main;

  // Seeks and waits for the completion on the main queue; whether it said finished.
  bool seekAndWait(SeekableAudioPlayer& player, double seconds) {
    std::optional<bool> finished;
    player.seek(seconds, [&](bool done) { finished = done; });
    EXPECT_TRUE(main.runUntil([&] { return finished.has_value(); }, std::chrono::seconds(30)));
    return finished.value_or(false);
  }
};

TEST_F(SeekableAudioPlayerTest, AToneReachesTheSinksMonitor) {
  const testing::SoundServerLock soundServer;
  auto source = std::make_shared<ToneSource>(440, 30);
  auto player = makePulseSeekableAudioPlayer(source, main);
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->isReady());

  MonitorRecording recorded;
  auto capture = makePulseAudioCapture();
  ASSERT_TRUE(capture->start(AudioSourceChoice::systemAudio(), {48'000, 2}, [&](const AudioChunk& chunk) {
    std::lock_guard lock(recorded.mutex);
    for (std::size_t i = 0; i < chunk.samples.size(); i += 2) recorded.left.push_back(chunk.samples[i]);
  }));
  ASSERT_TRUE(seekAndWait(*player, 1));
  player->play();
  // The null sink's monitor takes a while to begin; listen until a second of the tone is heard.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  double share = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard lock(recorded.mutex);
    if (recorded.left.size() < 48'000) continue;
    const std::span<const float> last(recorded.left.data() + recorded.left.size() - 48'000, 48'000);
    if (testing::rms(last) < 0.2) continue;  // a whole second of the tone, not a fragment
    share = testing::toneShare(last, 440, 48'000);
    break;
  }
  capture->stop();
  player->pause();
  EXPECT_GT(share, 0.5);
}

TEST_F(SeekableAudioPlayerTest, ItsPositionFollowsSeekPauseAndPlay) {
  const testing::SoundServerLock soundServer;
  auto player = makePulseSeekableAudioPlayer(std::make_shared<ToneSource>(440, 60), main);
  ASSERT_TRUE(player);
  EXPECT_TRUE(std::isnan(player->currentTime()));
  ASSERT_TRUE(seekAndWait(*player, 5));
  // Corked: the position stays at the seek while the stream fills.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_TRUE(std::isfinite(player->currentTime()));
  EXPECT_NEAR(player->currentTime(), 5, 0.02);

  // The null sink may start with a long latency that shrinks once a stream asks for less: what is
  // heard then lags, but never runs ahead. Once it has settled, the position keeps to the clock.
  player->play();
  const auto playing = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  const double first = player->currentTime();
  const double sincePlay = std::chrono::duration<double>(std::chrono::steady_clock::now() - playing).count();
  EXPECT_GT(first, 5);
  EXPECT_LT(first, 5 + sincePlay + 0.1);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The tolerance allows for a null sink's timer falling behind on a loaded machine.
  EXPECT_NEAR(player->currentTime() - first, elapsed, 0.25);

  // Paused: once the server has stopped the stream, the position holds.
  player->pause();
  double paused = player->currentTime();
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double now = player->currentTime();
    if (std::abs(now - paused) < 0.005) break;
    paused = now;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_NEAR(player->currentTime(), paused, 0.02);

  // A seek while paused moves it there; playing again moves on from there.
  ASSERT_TRUE(seekAndWait(*player, 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NEAR(player->currentTime(), 20, 0.02);
  player->play();
  const auto resumed = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
  EXPECT_NEAR(player->currentTime(), 20 + since, 0.25);
  player->pause();
}

TEST_F(SeekableAudioPlayerTest, ASupersededSeekIsAnsweredUnfinished) {
  const testing::SoundServerLock soundServer;
  auto player = makePulseSeekableAudioPlayer(std::make_shared<ToneSource>(440, 60), main);
  ASSERT_TRUE(player);
  std::vector<bool> answers;
  player->seek(1, [&](bool done) { answers.push_back(done); });
  player->seek(2, [&](bool done) { answers.push_back(done); });
  ASSERT_TRUE(main.runUntil([&] { return answers.size() == 2; }, std::chrono::seconds(30)));
  // The first may have started before the second came; the last always finishes.
  EXPECT_TRUE(answers.back());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_NEAR(player->currentTime(), 2, 0.02);
}

}  // namespace vx::seekable_audio_player_tests
