#include "render/Audio/AudioAnalyzer.h"

#include <gtest/gtest.h>

#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

PlanarAudio constant(int channels, double seconds, int rate, float level) {
  return PlanarAudio(static_cast<std::size_t>(channels),
                     std::vector<float>(static_cast<std::size_t>(std::llround(seconds * rate)), level));
}

TEST(AudioAnalyzer, LevelsCountEachStereoFrameOnceAtTheDecodersRate) {
  const testing::ScratchFolder scratch("levels");
  const std::filesystem::path& folder = scratch.path();
  // Left loud, right silent: each frame's squares are averaged, so the level is 0.5 / √2, over
  // every bucket of the file's real length (counting interleaved values would fill twice as many).
  PlanarAudio stereo{std::vector<float>(44'100, 0.5f), std::vector<float>(44'100, 0.f)};
  testing::writeWav(folder / "stereo.wav", stereo, 44'100);
  const auto levels = AudioAnalyzer::levels(folder / "stereo.wav", 2.0, 0.1);
  ASSERT_EQ(levels.size(), 20u);
  for (std::size_t j = 0; j < 10; ++j) EXPECT_NEAR(levels[j], 0.5f / std::sqrt(2.0f), 1e-5) << j;
  for (std::size_t j = 10; j < 20; ++j) EXPECT_EQ(levels[j], 0.f) << j;
}

TEST(AudioAnalyzer, BucketCountsAndFolding) {
  const testing::ScratchFolder scratch("levels-buckets");
  const std::filesystem::path& folder = scratch.path();
  testing::writeWav(folder / "a.wav", constant(1, 1.05, 48'000, 0.5f), 48'000);
  const auto levels = AudioAnalyzer::levels(folder / "a.wav", 1.05, 0.1);
  ASSERT_EQ(levels.size(), 11u);
  for (float v : levels) EXPECT_NEAR(v, 0.5f, 1e-5);

  // A longer file folds the rest into the last bucket.
  PlanarAudio twoLevels{std::vector<float>(48'000, 0.5f)};
  twoLevels[0].insert(twoLevels[0].end(), 48'000, 1.0f);
  testing::writeWav(folder / "b.wav", twoLevels, 48'000);
  const auto folded = AudioAnalyzer::levels(folder / "b.wav", 0.5, 0.1);
  ASSERT_EQ(folded.size(), 5u);
  EXPECT_NEAR(folded[3], 0.5f, 1e-5);
  // From 0.4 s on: 0.6 s at 0.5, then 1 s at 1.
  EXPECT_NEAR(folded[4], std::sqrt((0.6 * 0.25 + 1.0 * 1.0) / 1.6), 1e-4);
}

TEST(AudioAnalyzer, FailuresGiveNoLevels) {
  const testing::ScratchFolder scratch("levels-fail");
  const std::filesystem::path& folder = scratch.path();
  testing::writeWav(folder / "a.wav", constant(1, 0.2, 48'000, 0.5f), 48'000);
  EXPECT_TRUE(AudioAnalyzer::levels(folder / "missing.wav", 1, 0.1).empty());
  EXPECT_TRUE(AudioAnalyzer::levels(folder / "a.wav", 0, 0.1).empty());
  EXPECT_TRUE(AudioAnalyzer::levels(folder / "a.wav", 1, 0).empty());
  std::ofstream(folder / "junk.wav") << "not audio at all";
  EXPECT_TRUE(AudioAnalyzer::levels(folder / "junk.wav", 1, 0.1).empty());
  const std::atomic<bool> cancelled{true};
  EXPECT_TRUE(AudioAnalyzer::levels(folder / "a.wav", 1, 0.1, &cancelled).empty());
}

TEST(AudioAnalyzer, WaveformBars) {
  struct Case {
    std::vector<float> levels;
    int bars;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      {{0, 1, 0.5f, 0.25f}, 2, {1, 0.5f}},
      {{0, 1, 0.5f, 0.25f}, 8, {0, 0, 1, 1, 0.5f, 0.5f, 0.25f, 0.25f}},
      {{0, 2, 1, 0.5f}, 4, {0, 1, 0.5f, 0.25f}},
      {{0, 0, 0}, 3, {0, 0, 0}},
      {{}, 3, {}},
      {{1, 2}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioAnalyzer::waveform(c.levels, c.bars), c.expected);
}

}  // namespace
}  // namespace vx
