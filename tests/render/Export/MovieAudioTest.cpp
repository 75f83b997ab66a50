// The movie's sound and what happens when the file cannot be written.
#include <gtest/gtest.h>

#include <fstream>

#include "render/Export/Exporter.h"
#include "tests/render/Export/ExportFixtures.h"
#include "tests/support/AudioFixtures.h"

namespace vx {
namespace {

class MovieAudioTest : public testing::ExportFixture {
 protected:
  void addTone(double seconds) {
    testing::writeWav(package.assetURL("tone.wav"), {testing::sine(seconds, 440, 0.5f, 48'000)}, 48'000);
    project.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone,
                                      {AudioClip(UUID::random(), "tone.wav", 0, 0, seconds, 1, 0, 0, 1)})};
  }
  ExportSettings withAudio(bool audio) const {
    ExportSettings s = project.export_;
    s.includesAudio = audio;
    return s;
  }
};

TEST_F(MovieAudioTest, TheMixBecomesAnAACTrackOnlyWhenAskedFor) {
  useOneMovie(1);
  addTone(1);
  const auto file = folder / "sound.mp4";
  auto written = exportMovie(file, withAudio(true));
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeMovie(file);
  ASSERT_TRUE(probed);
  const auto* audio = probed->audio();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->codec, "aac");
  EXPECT_EQ(audio->sampleRate, 48'000);
  EXPECT_EQ(audio->channels, 2);
  EXPECT_NEAR(audio->duration, 1.0, 0.05);
  const auto peak = testing::peakLevel(file, 0.2, 0.8);
  ASSERT_TRUE(peak);
  EXPECT_GT(*peak, 0.3);

  auto silent = exportMovie(file, withAudio(false));
  ASSERT_TRUE(silent) << silent.error().message();
  const auto without = testing::probeMovie(file);
  ASSERT_TRUE(without);
  EXPECT_EQ(without->audio(), nullptr);
  EXPECT_NE(without->video(), nullptr);
}

TEST_F(MovieAudioTest, AProjectWithoutSoundGetsNoAudioTrack) {
  useOneMovie(0.5);
  const auto file = folder / "quiet.mov";
  ExportSettings s = withAudio(true);
  s.container = ExportContainer::mov;
  ASSERT_TRUE(exportMovie(file, s));
  const auto probed = testing::probeMovie(file);
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->audio(), nullptr);
}

// The file system refuses to let the movie grow past a few kilobytes: both passes end, the export
// fails and nothing is left behind, the earlier file included.
TEST_F(MovieAudioTest, AWriteThatFailsEndsBothPassesAndKeepsTheEarlierFile) {
  useOneMovie(3);
  addTone(3);
  const auto file = folder / "full.mov";
  std::ofstream(file) << "the earlier export";
  ExportSettings s = withAudio(true);
  s.codec = VideoCodecChoice::proRes422;
  s.container = ExportContainer::mov;
  auto e = exporter(s);
  ASSERT_TRUE(e);

  auto failed = testing::withFileSizeLimit(48 * 1024, [&] { return e->exportTo(file); });

  ASSERT_FALSE(failed);
  ASSERT_NE(failed.error().as<ExportError>(), nullptr) << failed.error().message();
  EXPECT_EQ(failed.error().as<ExportError>()->kind(), ExportError::Kind::writerFailed)
      << failed.error().message();
  EXPECT_TRUE(failed.error().message().starts_with("Could not write the export: "))
      << failed.error().message();
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

TEST_F(MovieAudioTest, ACancelDuringTheExportEndsItWithoutAFile) {
  useOneMovie(3);
  addTone(3);
  const auto file = folder / "cancelled.mp4";
  auto e = exporter(withAudio(true));
  ASSERT_TRUE(e);
  Exporter* exporter = e.get();
  std::vector<ExportProgress> seen;
  auto cancelled = e->exportTo(file, [&](const ExportProgress& p) {
    seen.push_back(p);
    if (p.framesWritten >= 20) exporter->cancel();
  });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "Export cancelled.");
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.back().framesWritten, 90);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

}  // namespace
}  // namespace vx
