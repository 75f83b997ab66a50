// A mix rendered from a start time gives what the whole render gives from there: pieces playing
// at the start are sought (or, time-scaled, read up to it), pieces over before it are not opened.

#include <gtest/gtest.h>

#include <filesystem>

#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"
#include "render/Audio/EnhancementCoordinator.h"
#include "support/AudioFixtures.h"
#include "support/SyntheticMedia.h"

namespace vx::audio_mix_reader_start_tests {

std::vector<float> renderAll(AudioMixReader& reader) {
  std::vector<float> out;
  for (;;) {
    auto block = reader.next(7'000);
    EXPECT_TRUE(block);
    if (!block || block->samples.empty()) return out;
    out.insert(out.end(), block->samples.begin(), block->samples.end());
  }
}

TEST(AudioMixReaderStart, FromAStartItGivesTheTailOfTheWholeRender) {
  const auto folder = testing::makeTestFolder("mix-start");
  const ProjectPackage package{folder / "demo.recproj"};
  std::filesystem::create_directories(package.assetsURL());
  testing::writeWav(package.assetURL("tone.wav"), {testing::sine(12, 440, 0.5f, 48'000)}, 48'000);
  testing::writeWav(package.assetURL("low.wav"), {testing::sine(12, 220, 0.3f, 48'000)}, 48'000);
  DemoProject project;
  project.timeline = Timeline("screen.mov", 20);
  project.audioTracks = {
      AudioTrack(UUID::random(), AudioRole::microphone,
                 {AudioClip(UUID::random(), "tone.wav", 0.5, 1, 2, 1, 0, 0, 1),     // over before the start
                  AudioClip(UUID::random(), "tone.wav", 3, 2, 4, 1, 0, 0, 1)},      // playing across it
                 1),
      AudioTrack(UUID::random(), AudioRole::music,
                 {AudioClip(UUID::random(), "low.wav", 2, 0, 6, 1, 0, 0, 2)},  // time-scaled across it
                 1)};
  EnhancementCoordinator coordinator;
  AudioMixer mixer(project, package);
  mixer.coordinator = &coordinator;
  auto built = mixer.build();
  ASSERT_TRUE(built) << built.error().message();

  AudioMixReader whole(*built);
  const std::vector<float> all = renderAll(whole);
  constexpr double start = 4.25;
  AudioMixReader tail(*built, std::nullopt, nullptr, start);
  EXPECT_EQ(tail.position(), static_cast<std::int64_t>(start * 48'000));
  const std::vector<float> fromStart = renderAll(tail);
  const std::size_t offset = static_cast<std::size_t>(start * 48'000) * 2;
  ASSERT_EQ(fromStart.size(), all.size() - offset);
  double worst = 0;
  for (std::size_t i = 0; i < fromStart.size(); ++i) worst = std::max(worst, std::abs(double(fromStart[i]) - all[offset + i]));
  EXPECT_LT(worst, 1e-3);

  // A start past the end gives nothing.
  AudioMixReader past(*built, std::nullopt, nullptr, 1e6);
  EXPECT_TRUE(renderAll(past).empty());
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace vx::audio_mix_reader_start_tests
