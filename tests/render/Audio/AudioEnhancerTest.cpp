#include "render/Audio/AudioEnhancer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Project/ProjectPackage.h"
#include "core/Util/AtomicFile.h"
#include "render/Audio/BlockEnvelope.h"
#include "render/Audio/EnhancementStages.h"
#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

AudioEnhancer::Settings exampleSettings() { return {100, 0.6, true, true, -20, 24, -1}; }

TEST(AudioEnhancer, CacheTokenAndCopyName) {
  EXPECT_EQ(exampleSettings().cacheToken(), "v8_100_60_c_n_iso_-20_24_-1");
  EXPECT_EQ(AudioEnhancer::enhancedName("voice.caf", exampleSettings()), "voice-enhanced-v8_100_60_c_n_iso_-20_24_-1.m4a");
  struct Case {
    AudioEnhancer::Settings settings;
    const char* token;
  };
  AudioEnhancer::Settings spectral = exampleSettings();
  spectral.usesVoiceIsolation = false;
  const std::vector<Case> cases = {
      {{100, 0.125, false, false, -20.7, 24.9, -1.5}, "v8_100_13_-_-_iso_-20_24_-1"},
      {{0, 1.7, false, true, -20, 24, -1}, "v8_0_100_-_n_iso_-20_24_-1"},
      {{99.9, -0.2, true, false, -16, 12, 0}, "v8_99_0_c_-_iso_-16_12_0"},
      {spectral, "v8_100_60_c_n_flt_-20_24_-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.settings.cacheToken(), c.token);
}

struct NoisySpeech {
  std::vector<float> clean, noisy;
  std::size_t pauseEnd = 0;  // the recording starts with this much room noise alone
};

NoisySpeech noisySpeech(const fs::path& folder) {
  NoisySpeech s;
  const auto voice = testing::speech(folder, "We open the project and choose the microphone track. "
                                             "Then we turn on noise reduction and listen again.", 48'000);
  s.pauseEnd = 48'000;
  s.clean.assign(s.pauseEnd, 0.f);
  for (float v : voice) s.clean.push_back(v * 0.3f);
  s.clean.insert(s.clean.end(), 24'000, 0.f);
  const auto hiss = testing::noise(s.clean.size(), 0.01f);  // −40 dBFS of steady noise
  s.noisy.resize(s.clean.size());
  for (std::size_t i = 0; i < s.clean.size(); ++i) s.noisy[i] = s.clean[i] + hiss[i];
  return s;
}

// The speech level as the chain's levelling measures it (50 ms blocks above the speech gate).
double speechDB(const std::vector<float>& x) {
  std::vector<std::span<float>> channels{std::span<float>(const_cast<float*>(x.data()), x.size())};
  const auto envelope = BlockEnvelope::of(channels, EnhancementStages::levelBlock(48'000));
  const auto plan = EnhancementStages::levelPlan(envelope, -20, 60, false);
  return plan ? -20 - 20 * std::log10(plan->base) : -120;
}

TEST(AudioEnhancer, CleansLevelsAndLimitsNoisySpeech) {
  const testing::ScratchFolder scratch("enhance");
  const std::filesystem::path& folder = scratch.path();
  const NoisySpeech s = noisySpeech(folder);
  ASSERT_GT(s.clean.size(), 3u * 48'000);
  testing::writeWav(folder / "voice.wav", {s.noisy}, 48'000);

  // Noise reduction alone: the room between words drops by at least 6 dB.
  AudioEnhancer::Settings quiet(100, 0.6, false, false, -20, 24, -1);
  auto report = AudioEnhancer::enhance(folder / "voice.wav", folder / "quiet.m4a", quiet);
  ASSERT_TRUE(report) << report.error().message();
  const auto cleaned = testing::readAll(folder / "quiet.m4a");
  ASSERT_EQ(cleaned.size(), 1u);
  const std::size_t room = s.pauseEnd / 2;  // well inside the leading pause, past the denoiser's start
  EXPECT_LE(testing::rmsDB(cleaned[0], room, s.pauseEnd), testing::rmsDB(s.noisy, room, s.pauseEnd) - 6);
  EXPECT_NEAR(report->noiseFloorDB, -40, 1.5);
  EXPECT_EQ(report->appliedGainDB, 0);

  // Levelling with one gain for the whole file: speech at −20 dBFS, peaks at or below the −1 dBFS
  // ceiling.
  AudioEnhancer::Settings levelled = exampleSettings();
  levelled.voiceClarity = false;
  report = AudioEnhancer::enhance(folder / "voice.wav", folder / "levelled.m4a", levelled);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_LE(report->peakAfterDB, -1.0 + 1e-4);
  const auto steady = testing::readAll(folder / "levelled.m4a");
  ASSERT_EQ(steady.size(), 1u);
  EXPECT_NEAR(speechDB(steady[0]), -20, 1);
  EXPECT_LE(testing::peakDB(steady[0]), -0.5);

  // The whole chain, riding the gain block by block.
  report = AudioEnhancer::enhance(folder / "voice.wav", folder / "voice-enhanced.m4a", exampleSettings());
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_LE(report->peakAfterDB, -1.0 + 1e-4);
  EXPECT_GT(report->appliedGainDB, 0);
  const auto out = testing::readAll(folder / "voice-enhanced.m4a");
  ASSERT_EQ(out.size(), 1u);
  // AAC keeps the length to within one frame of 1024 and the peaks to within a fraction of a dB.
  EXPECT_NEAR(static_cast<double>(out[0].size()), static_cast<double>(s.noisy.size()), 1024);
  EXPECT_NEAR(speechDB(out[0]), -20, 3);
  EXPECT_LE(testing::peakDB(out[0]), -0.5);
  const auto probe = testing::probeMovie(folder / "voice-enhanced.m4a");
  ASSERT_TRUE(probe);
  ASSERT_EQ(probe->streams.size(), 1u);
  EXPECT_EQ(probe->streams[0].codec, "aac");
  EXPECT_EQ(probe->streams[0].sampleRate, 48'000);
}

TEST(AudioEnhancer, SpeechThatNeedsMoreThanTheCapGetsExactlyTheCap) {
  const testing::ScratchFolder scratch("enhance-cap");
  const std::filesystem::path& folder = scratch.path();
  // Bursts of a −63 dBFS tone with near silence between them.
  std::vector<float> faint;
  const auto burst = testing::sine(0.2, 440, 0.001f, 48'000);
  const auto gap = testing::noise(14'400, 0.00001f);
  for (int i = 0; i < 6; ++i) {
    faint.insert(faint.end(), burst.begin(), burst.end());
    faint.insert(faint.end(), gap.begin(), gap.end());
  }
  testing::writeWav(folder / "faint.wav", {faint}, 48'000);
  auto report = AudioEnhancer::enhance(folder / "faint.wav", folder / "faint.m4a", {0, 0, false, true, -20, 24, -1});
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_NEAR(report->appliedGainDB, 24, 1e-4);
}

TEST(AudioEnhancer, FailuresReportAndLeaveNothingBehind) {
  const testing::ScratchFolder scratch("enhance-fail");
  const std::filesystem::path& folder = scratch.path();
  testing::writeWav(folder / "voice.wav", {testing::noise(48'000, 0.1f)}, 48'000);
  testing::writeWav(folder / "empty.wav", {std::vector<float>{}}, 48'000);
  ASSERT_TRUE(AtomicFile::write(folder / "file", "x"));
  fs::create_directories(folder / "out" / "taken.m4a" / "inside");

  auto missing = AudioEnhancer::enhance(folder / "none.wav", folder / "out" / "a.m4a", exampleSettings());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), AudioEnhancer::EnhanceError::Kind::unreadable);
  EXPECT_TRUE(missing.error().message().starts_with("Could not read the audio track: ")) << missing.error().message();

  auto empty = AudioEnhancer::enhance(folder / "empty.wav", folder / "out" / "a.m4a", exampleSettings());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "The audio track is empty.");

  // A folder that cannot be written (a regular file stands in its path), and a destination that
  // cannot be replaced (a folder with contents): an error, and no temporary file.
  for (const fs::path& destination : {folder / "file" / "a.m4a", folder / "out" / "taken.m4a"}) {
    auto failed = AudioEnhancer::enhance(folder / "voice.wav", destination, exampleSettings());
    ASSERT_FALSE(failed) << destination;
    EXPECT_EQ(failed.error().kind(), AudioEnhancer::EnhanceError::Kind::unwritable);
  }
  const std::atomic<bool> cancelled{true};
  auto stopped = AudioEnhancer::enhance(folder / "voice.wav", folder / "out" / "b.m4a", exampleSettings(), &cancelled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind(), AudioEnhancer::EnhanceError::Kind::cancelled);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder / "out")) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"taken.m4a"});

  // An existing destination is replaced.
  ASSERT_TRUE(AtomicFile::write(folder / "out" / "c.m4a", "old"));
  ASSERT_TRUE(AudioEnhancer::enhance(folder / "voice.wav", folder / "out" / "c.m4a", exampleSettings()));
  EXPECT_GT(fs::file_size(folder / "out" / "c.m4a"), 100u);
}


// The enhanced copy is written into a project's assets under a temporary name. A run killed part
// way leaves that file behind, and opening the project sweeps it away; while the run writes, the
// sweep leaves its file alone.
TEST(AudioEnhancer, AKilledRunsFileIsSweptWhenTheProjectOpens) {
  const testing::ScratchFolder scratch("enhance-package");
  const ProjectPackage package{scratch.path() / "Demo.recproj"};
  fs::create_directories(package.assetsURL());
  const fs::path voice = package.assetURL("voice.wav");
  testing::writeWav(voice, {testing::noise(48'000 * 60, 0.1f)}, 48'000);
  std::atomic<bool> done = false;
  std::expected<AudioEnhancer::Report, AudioEnhancer::EnhanceError> report;
  std::jthread run([&] {
    report = AudioEnhancer::enhance(voice, package.assetURL("voice-enhanced.m4a"), exampleSettings());
    done = true;
  });
  std::optional<fs::path> temporary;
  bool sweptWhileWriting = false;
  while (!done && !temporary) {
    for (const auto& entry : fs::directory_iterator(package.assetsURL()))
      if (entry.path().filename().native().starts_with(".")) temporary = entry.path();
    if (temporary) sweptWhileWriting = package.removeSaveLeftovers() > 0;
    std::this_thread::yield();
  }
  run.join();
  ASSERT_TRUE(report) << report.error().message();
  ASSERT_TRUE(temporary) << "the run wrote no temporary file";
  EXPECT_FALSE(sweptWhileWriting) << "the sweep took the file of a run that was writing it";
  // What a killed run leaves: the same file, never renamed.
  ASSERT_TRUE(AtomicFile::write(*temporary, "the first half of an enhanced copy"));
  EXPECT_EQ(package.removeSaveLeftovers(), 1u);
  EXPECT_FALSE(fs::exists(*temporary));
  EXPECT_TRUE(fs::exists(package.assetURL("voice-enhanced.m4a")));
}

}  // namespace
}  // namespace vx
