#include "platform/media/MovieComposition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "platform/media/MovieAsset.h"
#include "platform/media/MovieWriter.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::audioAt;
using testing::frameAt;
using testing::greyFrame;
using testing::hostTime;
using testing::tone;

struct Clip {
  double seconds = 1;
  int grey = 100;
  bool audioTrack = false;
  bool audio = false;
  int width = 64;
};

// A movie of `clip.seconds` at 30 fps in one grey level, with a tone throughout when asked.
fs::path writeClip(const fs::path& file, const Clip& clip) {
  auto writer = std::move(*makeMovieWriter(file));
  VideoSettings video;
  video.width = clip.width;
  video.height = 48;
  video.compression = {8'000'000, 30, VideoProfile::h264High};
  video.expectedFrameRate = 30;
  EXPECT_TRUE(writer->addVideoInput(video));
  if (clip.audioTrack) {
    EXPECT_TRUE(writer->addAudioInput({}));
  }
  EXPECT_TRUE(writer->startWriting());
  writer->startSession(hostTime(0));
  const int frames = static_cast<int>(std::lround(clip.seconds * 30));
  for (int i = 0; i < frames; ++i) {
    while (!writer->isReadyForVideo()) std::this_thread::yield();
    writer->appendVideo(frameAt(greyFrame(clip.width, 48, clip.grey, i), i / 30.0, 1 / 30.0));
  }
  if (clip.audio) {
    for (int i = 0; i * 0.02 < clip.seconds; ++i) {
      while (!writer->isReadyForAudio()) std::this_thread::yield();
      writer->appendAudio(audioAt(tone(0.02), i * 0.02));
    }
  }
  std::promise<MovieWriter::Status> done;
  writer->finishWriting(hostTime(clip.seconds), [&](MovieWriter::Status s) { done.set_value(s); });
  EXPECT_EQ(done.get_future().get(), MovieWriter::Status::completed);
  return file;
}

class PassthroughExportTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("export"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(PassthroughExportTest, PlacesEachPieceAtItsOffsetWithoutEncodingAgain) {
  const fs::path a = writeClip(folder_ / "a.mov", {1.0, 60});
  const fs::path b = writeClip(folder_ / "b.mov", {0.5, 200});
  const fs::path out = folder_ / "out.mov";
  ASSERT_TRUE(exportPassthrough({{{a, 0, 1.0}, {b, 1.0, 0.5}}}, out));
  auto movie = testing::probeMovie(out);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->packets, 45);
  EXPECT_NEAR(movie->video()->duration, 1.5, 1e-3);
  EXPECT_FALSE(movie->audio());
  const auto times = testing::packetTimes(out, "v");
  ASSERT_EQ(times.size(), 45u);
  EXPECT_NEAR(times[30], 1.0, 1e-4);
  EXPECT_NEAR(*testing::meanLuma(out, 0.5), 60, 8);
  EXPECT_NEAR(*testing::meanLuma(out, 1.25), 200, 8);
}

TEST_F(PassthroughExportTest, AudioOfOnePieceSitsAtItsOffsetAndAHoleBetweenPiecesIsSilence) {
  const fs::path loud = writeClip(folder_ / "loud.mov", {0.5, 100, true, true});
  const fs::path quiet = writeClip(folder_ / "quiet.mov", {0.5, 100, true, false});
  const fs::path out = folder_ / "out.mov";

  ASSERT_TRUE(exportPassthrough({{{quiet, 0, 0.5, true, true}, {loud, 0.5, 0.5, true, true}}}, out));
  const auto first = testing::probeMovie(out);
  ASSERT_TRUE(first);
  const auto* late = first->audio();
  ASSERT_TRUE(late);
  EXPECT_NEAR(late->start, 0.5, 0.03);
  EXPECT_NEAR(late->start + late->duration, 1.0, 0.03);

  ASSERT_TRUE(exportPassthrough(
      {{{loud, 0, 0.5, true, true}, {quiet, 0.5, 0.5, true, true}, {loud, 1.0, 0.5, true, true}}}, out));
  const auto second = testing::probeMovie(out);
  ASSERT_TRUE(second);
  const auto* filled = second->audio();
  ASSERT_TRUE(filled);
  EXPECT_NEAR(filled->start + filled->duration, 1.5, 0.03);
  // Samples laid end to end keep the third piece's tone at 1.0 s: the hole holds silence.
  const auto times = testing::packetTimes(out, "a");
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_LT(times[i] - times[i - 1], 0.03) << i;
  EXPECT_LT(*testing::peakLevel(out, 0.6, 0.9), 0.05);
  EXPECT_GT(*testing::peakLevel(out, 1.1, 1.4), 0.3);
}

// A recording's movie, written in fragments, on a busy machine: its frames come unevenly and the
// last one is shown a good while (here a fifth of a second) before the movie ends. Joined, that
// frame still lasts to the end the file plays to, not a frame rate's worth of it.
TEST_F(PassthroughExportTest, ThePiecesLastFrameLastsToItsEndInAMovieWrittenInFragments) {
  const fs::path recorded = folder_ / "recorded.mov";
  {
    auto writer = std::move(*makeRecordingMovieWriter(recorded));
    VideoSettings video;
    video.width = 64;
    video.height = 48;
    video.compression = {8'000'000, 60, VideoProfile::h264High};
    video.expectedFrameRate = 60;
    video.realTime = true;
    ASSERT_TRUE(writer->addVideoInput(video));
    ASSERT_TRUE(writer->addAudioInput({}));
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(hostTime(0));
    for (int i = 0; i <= 30; ++i) {
      while (!writer->isReadyForVideo()) std::this_thread::yield();
      writer->appendVideo(frameAt(greyFrame(64, 48, 100, i), i / 30.0, 1 / 30.0));
      while (!writer->isReadyForAudio()) std::this_thread::yield();
      writer->appendAudio(audioAt(tone(1 / 30.0), i / 30.0));
    }
    std::promise<MovieWriter::Status> done;
    writer->finishWriting(hostTime(1.2), [&](MovieWriter::Status s) { done.set_value(s); });
    ASSERT_EQ(done.get_future().get(), MovieWriter::Status::completed);
  }
  const auto info = loadMovieInfo(recorded);
  ASSERT_TRUE(info);
  ASSERT_NEAR(info->videoDuration, 1.2, 1e-3);
  const fs::path out = folder_ / "out.mov";
  ASSERT_TRUE(exportPassthrough({{{recorded, 0, info->videoDuration}}}, out));
  const auto movie = testing::probeMovie(out);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->packets, 31);
  EXPECT_NEAR(movie->video()->start + movie->video()->duration, 1.2, 1e-3);
}

TEST_F(PassthroughExportTest, FailsOnUnreadableOrMismatchedPiecesAndLeavesNoOutput) {
  const fs::path a = writeClip(folder_ / "a.mov", {0.5, 60});
  const fs::path wide = writeClip(folder_ / "wide.mov", {0.5, 60, false, false, 96});
  const fs::path junk = folder_ / "junk.mov";
  std::ofstream(junk) << "not a movie";
  const fs::path out = folder_ / "out.mov";

  auto unreadable = exportPassthrough({{{a, 0, 0.5}, {junk, 0.5, 0.5}}}, out);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().kind(), MediaError::Kind::readFailed);
  auto mismatched = exportPassthrough({{{a, 0, 0.5}, {wide, 0.5, 0.5}}}, out);
  ASSERT_FALSE(mismatched);
  EXPECT_EQ(mismatched.error().message(), "wide.mov is in another format than the movie before it");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(loadMovieInfo(junk));
}

}  // namespace
}  // namespace vx
