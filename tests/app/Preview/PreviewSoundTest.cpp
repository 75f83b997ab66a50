// The preview's sound on the test sound server through the real seekable player: a start whose
// seek completes only after playback was paused again plays nothing at the sink's monitor.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/Preview/PreviewController.h"
#include "platform/audio/AudioCapture.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/SoundServerLock.h"
#include "tests/support/SyntheticMedia.h"
#include "tests/support/ToneMeasure.h"

namespace vx::preview_sound_tests {

// A loud 440 Hz tone for as long as asked.
class LoudTone final : public AudioBlockSource {
 public:
  int sampleRate() const override { return 48'000; }
  int channels() const override { return 2; }
  double duration() const override { return 30; }
  std::unique_ptr<AudioBlockReader> open(double) override {
    struct Reader final : AudioBlockReader {
      std::int64_t at = 0;
      std::vector<float> next(std::int64_t frames) override {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        for (std::int64_t i = 0; i < frames; ++i, ++at)
          out[2 * i] = out[2 * i + 1] =
              static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 440 * at / 48'000.0));
        return out;
      }
    };
    return std::make_unique<Reader>();
  }
};

TEST(PreviewSound, AStartWhoseSeekCompletesAfterAPausePlaysNothing) {
  if (!std::getenv("VEXMARA_TEST_PULSE"))
    GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server";
  const testing::SoundServerLock soundServer;
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  PreviewController::Services services;
  services.clock = &clock;
  services.timers = &timers;
  services.mainQueue = &main;
  services.makesRenderer = false;
  services.buildMix = [](const DemoProject&, const ProjectPackage&) {
    AudioMixer::Result result;
    result.hasAudio = true;
    result.audioMix = AudioMix{};
    return std::expected<AudioMixer::Result, AudioMixError>(std::move(result));
  };
  services.makePlayer = [&main](AudioMixer::Result) {
    return makePulseSeekableAudioPlayer(std::make_shared<LoudTone>(), main);
  };
  PreviewController controller(std::move(services));

  const auto folder = testing::makeTestFolder("preview-sound");
  DemoProject project;
  project.timeline = Timeline("recording.mov", 20);
  project.audioTracks.push_back(AudioTrack{});
  ProjectPackage package{folder / "Sound.recproj"};
  ASSERT_TRUE(package.createDirectories());
  // A recording that cannot be opened: the load fails, the audio is prepared all the same.
  std::ofstream(package.assetURL("recording.mov")) << "not a movie";
  bool loaded = false;
  controller.load(project, package, [&] { loaded = true; });
  ASSERT_TRUE(main.runUntil([&] { return loaded && controller.hasAudioPlayer(); }, std::chrono::seconds(60)));

  std::mutex mutex;
  std::vector<float> heard;
  auto capture = makePulseAudioCapture();
  ASSERT_TRUE(capture->start(AudioSourceChoice::systemAudio(), {48'000, 2}, [&](const AudioChunk& chunk) {
    std::lock_guard lock(mutex);
    for (std::size_t i = 0; i < chunk.samples.size(); i += 2) heard.push_back(chunk.samples[i]);
  }));
  // Samples heard from `from` on, once at least `frames` of them have come.
  auto heardSince = [&](std::size_t from, std::size_t frames) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      main.runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::lock_guard lock(mutex);
      if (heard.size() >= from + frames) return std::vector<float>(heard.begin() + from, heard.end());
    }
    return std::vector<float>();
  };
  // The seek's completion waits on the main queue until after the pause.
  controller.play();
  controller.pause();
  const std::vector<float> silent = heardSince(0, 2 * 48'000);
  ASSERT_FALSE(silent.empty());
  EXPECT_LT(testing::rms(silent), 0.01);

  // Played for real, the same player is heard.
  std::size_t mark = 0;
  {
    std::lock_guard lock(mutex);
    mark = heard.size();
  }
  controller.play();
  std::vector<float> loud;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    loud = heardSince(mark, 48'000);
    if (!loud.empty() && testing::rms(std::span<const float>(loud).last(24'000)) > 0.1) break;
    mark += loud.size() / 2;
  }
  controller.pause();
  capture->stop();
  ASSERT_FALSE(loud.empty());
  EXPECT_GT(testing::rms(std::span<const float>(loud).last(24'000)), 0.1);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace vx::preview_sound_tests
