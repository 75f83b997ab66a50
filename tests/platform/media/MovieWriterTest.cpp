#include "platform/media/MovieWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/media/MovieAsset.h"
#include "platform/sanitizer/SanitizerDefaults.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"
#include "support/WaitUntil.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::audioAt;
using testing::frameAt;
using testing::greyFrame;
using testing::hostTime;
using testing::tone;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

VideoSettings smallVideo(VideoCodec codec = VideoCodec::h264) {
  VideoSettings s;
  s.codec = codec;
  s.width = kWidth;
  s.height = kHeight;
  s.compression = {8'000'000, 30,
                   codec == VideoCodec::h264 ? VideoProfile::h264High : VideoProfile::hevcMain};
  s.expectedFrameRate = 30;
  return s;
}

class MovieWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("movie-writer"); }
  void TearDown() override { fs::remove_all(folder_); }

  std::unique_ptr<MovieWriter> started(const fs::path& file, VideoCodec codec, bool audio) {
    auto writer = makeMovieWriter(file);
    EXPECT_TRUE(writer);
    EXPECT_TRUE((*writer)->addVideoInput(smallVideo(codec)));
    if (audio) {
      EXPECT_TRUE((*writer)->addAudioInput({}));
    }
    auto ok = (*writer)->startWriting();
    EXPECT_TRUE(ok) << (ok ? "" : ok.error().message());
    return std::move(*writer);
  }

  static MovieWriter::Status finish(MovieWriter& writer, double end) {
    std::promise<MovieWriter::Status> done;
    writer.finishWriting(hostTime(end), [&](MovieWriter::Status s) { done.set_value(s); });
    return done.get_future().get();
  }

  fs::path folder_;
};

void waitUntilReady(const MovieWriter& writer, bool audio) {
  while (!(audio ? writer.isReadyForAudio() : writer.isReadyForVideo())) {
    ASSERT_EQ(writer.status(), MovieWriter::Status::writing) << writer.error()->message();
    std::this_thread::yield();
  }
}

// One second at 30 fps and one second of tone in 10 ms buffers, from host time `origin` on.
void writeOneSecond(MovieWriter& writer, double origin, bool audio = true) {
  writer.startSession(hostTime(origin));
  int nextAudio = 0;
  for (int i = 0; i < 30; ++i) {
    EXPECT_TRUE(writer.appendVideo(frameAt(greyFrame(kWidth, kHeight, 100, i), origin + i / 30.0, 1 / 30.0)));
    for (; audio && nextAudio * 0.01 < (i + 1) / 30.0 && nextAudio < 100; ++nextAudio) {
      waitUntilReady(writer, true);
      EXPECT_TRUE(writer.appendAudio(audioAt(tone(0.01), origin + nextAudio * 0.01)));
    }
    waitUntilReady(writer, false);
  }
}

TEST_F(MovieWriterTest, WritesH264HighWithBT709TagsAndAACAtTheSessionsTimes) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::h264, true);
  writeOneSecond(*writer, 500);
  EXPECT_EQ(finish(*writer, 501), MovieWriter::Status::completed);
  EXPECT_FALSE(writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 100), 501, 1 / 30.0)));

  auto movie = testing::probeMovie(file);
  ASSERT_TRUE(movie);
  const auto* video = movie->video();
  ASSERT_TRUE(video);
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->profile, "High");
  EXPECT_EQ(video->width, kWidth);
  EXPECT_EQ(video->height, kHeight);
  EXPECT_EQ(video->packets, 30);
  EXPECT_NEAR(video->start, 0, 1e-6);
  EXPECT_NEAR(video->duration, 1.0, 1e-3);
  EXPECT_EQ(video->primaries, "bt709");
  EXPECT_EQ(video->transfer, "bt709");
  EXPECT_EQ(video->space, "bt709");
  EXPECT_EQ(video->range, "tv");
  const auto* audio = movie->audio();
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->codec, "aac");
  EXPECT_EQ(audio->sampleRate, 48'000);
  EXPECT_EQ(audio->channels, 2);
  EXPECT_NEAR(audio->duration, 1.0, 0.03);
  EXPECT_GT(*testing::peakLevel(file, 0.2, 0.8), 0.3);

  auto info = loadMovieInfo(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->videoTracks, 1);
  EXPECT_EQ(info->audioTracks, 1);
  EXPECT_NEAR(info->duration, 1.0, 0.03);
}

TEST_F(MovieWriterTest, SoftwareHEVCWritesMainProfileTaggedHvc1) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::hevc, false);
  writeOneSecond(*writer, 20, false);
  ASSERT_EQ(finish(*writer, 21), MovieWriter::Status::completed);
  auto movie = testing::probeMovie(file);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->codec, "hevc");
  EXPECT_EQ(movie->video()->profile, "Main");
  EXPECT_EQ(movie->video()->tag, "hvc1");
  EXPECT_EQ(movie->video()->packets, 30);
  EXPECT_FALSE(movie->audio());
}

TEST_F(MovieWriterTest, FramesKeepTheirOwnTimesAndTheLastEndsAtTheEndGiven) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::h264, false);
  writer->startSession(hostTime(10));
  const double times[] = {10.0, 10.1, 10.5, 10.5, 11.25};  // a still stretch, then two frames at one time
  for (double t : times) ASSERT_TRUE(writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 90), t, 0.1)));
  ASSERT_EQ(finish(*writer, 11.25), MovieWriter::Status::completed);
  const auto packets = testing::packetTimes(file, "v");
  ASSERT_EQ(packets.size(), 5u);
  EXPECT_NEAR(packets[0], 0.0, 1e-4);
  EXPECT_NEAR(packets[1], 0.1, 1e-4);
  EXPECT_NEAR(packets[2], 0.5, 1e-4);
  EXPECT_NEAR(packets[3], 0.5, 1e-4);  // one tick later
  EXPECT_GT(packets[3], packets[2]);
  EXPECT_NEAR(packets[4], 1.25, 1e-4);
  EXPECT_NEAR(testing::probeMovie(file)->video()->duration, 1.25, 1e-3);
}

// A still screen's repeats hand the writer the same picture again, which is not converted again;
// what is written is still each frame's own picture, also after a new one and for its repeats.
TEST_F(MovieWriterTest, RepeatsOfOnePictureShowItAndANewPictureEndsThem) {
  const fs::path file = folder_ / "repeats.mov";
  auto writer = started(file, VideoCodec::h264, false);
  writer->startSession(hostTime(0));
  const auto dark = greyFrame(kWidth, kHeight, 40);
  const auto light = greyFrame(kWidth, kHeight, 200);
  for (int i = 0; i < 12; ++i) {
    const auto& picture = i < 4 || i >= 8 ? dark : light;
    ASSERT_TRUE(writer->appendVideo(frameAt(picture, i / 10.0, 0.1)));
    waitUntilReady(*writer, false);
  }
  ASSERT_EQ(finish(*writer, 1.2), MovieWriter::Status::completed);
  // A seek shows the first frame from its time on: just before each frame, so rounding lands on it.
  for (const auto& [at, grey] :
       {std::pair{0.0, 40.0}, {0.29, 40.0}, {0.39, 200.0}, {0.69, 200.0}, {0.79, 40.0}, {1.09, 40.0}}) {
    const auto luma = testing::meanLuma(file, at);
    ASSERT_TRUE(luma) << at;
    EXPECT_NEAR(*luma, grey, 8) << at;
  }
}

TEST_F(MovieWriterTest, AudioThatBeginsLateKeepsItsOffsetAndAHoleBecomesSilence) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::h264, true);
  writer->startSession(hostTime(0));
  for (int i = 0; i < 30; ++i)
    writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 80), i / 30.0, 1 / 30.0));
  writer->appendAudio(audioAt(tone(0.2), 0.4));  // 0.4 … 0.6
  writer->appendAudio(audioAt(tone(0.2), 0.8));  // a hole from 0.6 to 0.8
  ASSERT_EQ(finish(*writer, 1.0), MovieWriter::Status::completed);
  const auto movie = testing::probeMovie(file);
  ASSERT_TRUE(movie);
  const auto* audio = movie->audio();
  ASSERT_TRUE(audio);
  EXPECT_NEAR(audio->start, 0.4, 0.03);
  EXPECT_NEAR(audio->start + audio->duration, 1.0, 0.03);
  const auto info = loadMovieInfo(file);
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->audioStart, 0.4, 0.03);
  EXPECT_NEAR(info->audioDuration, 0.6, 0.03);
  EXPECT_LT(*testing::peakLevel(file, 0.64, 0.76), 0.05);
  EXPECT_GT(*testing::peakLevel(file, 0.85, 0.95), 0.3);
}

// A recording's movie is on the disk from the moment each track has its first sample: it does not
// wait for more frames to fill a fragment. Sound that comes later still sits at its own time.
TEST_F(MovieWriterTest, ARecordingsFirstMomentsReachTheFileAtOnce) {
  const fs::path file = folder_ / "segment.mov";
  auto writer = makeRecordingMovieWriter(file);
  ASSERT_TRUE(writer);
  VideoSettings video = smallVideo();
  video.realTime = true;
  ASSERT_TRUE((*writer)->addVideoInput(video));
  ASSERT_TRUE((*writer)->addAudioInput({}));
  ASSERT_TRUE((*writer)->startWriting());
  (*writer)->startSession(hostTime(0));
  // The second picture gives the first its length; a tenth of a second of silence starts the sound.
  ASSERT_TRUE((*writer)->appendVideo(frameAt(greyFrame(kWidth, kHeight, 200), 0, 1 / 30.0)));
  ASSERT_TRUE((*writer)->appendVideo(frameAt(greyFrame(kWidth, kHeight, 80), 1 / 30.0, 1 / 30.0)));
  ASSERT_TRUE((*writer)->appendAudio(audioAt(tone(0.1, 440, 0.f), 0)));
  // Generous: the point is that the picture comes at all while the movie is still open.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<testing::ProbedMovie> early;
  while (std::chrono::steady_clock::now() < deadline) {
    early = testing::probeMovie(file);
    if (early && early->video() && early->video()->packets > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(early && early->video()) << "nothing of the first picture reached the file";
  EXPECT_EQ(early->video()->packets, 1);

  for (int i = 2; i < 30; ++i) {
    waitUntilReady(**writer, false);
    (*writer)->appendVideo(frameAt(greyFrame(kWidth, kHeight, 80), i / 30.0, 1 / 30.0));
  }
  waitUntilReady(**writer, true);
  (*writer)->appendAudio(audioAt(tone(0.3), 0.5));  // 0.5 … 0.8
  ASSERT_EQ(finish(**writer, 1.0), MovieWriter::Status::completed);
  EXPECT_LT(*testing::peakLevel(file, 0.15, 0.45), 0.05);
  EXPECT_GT(*testing::peakLevel(file, 0.55, 0.75), 0.3);
  const auto info = loadMovieInfo(file);
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->audioStart, 0, 0.03);
}

// What a recording's writer counts as on the disk is in the file already, never a frame more:
// a checkpoint counts it, and a recovery after a kill finds those frames again.
TEST_F(MovieWriterTest, TheFramesItCountsOnTheDiskAreInTheFile) {
  const fs::path file = folder_ / "segment.mov";
  auto writer = makeRecordingMovieWriter(file);
  ASSERT_TRUE(writer);
  VideoSettings video = smallVideo();
  video.realTime = true;
  ASSERT_TRUE((*writer)->addVideoInput(video));
  ASSERT_TRUE((*writer)->startWriting());
  (*writer)->startSession(hostTime(0));
  // The count is read before the file: what it counted had reached the file by then.
  const auto countedAreInTheFile = [&] {
    const std::int64_t counted = (*writer)->videoFramesOnDisk();
    const auto info = loadMovieInfo(file);
    return counted == 0 || (info && counted <= info->videoFrames);
  };
  constexpr int kFrames = 90;
  for (int i = 0; i < kFrames; ++i) {
    waitUntilReady(**writer, false);
    ASSERT_TRUE((*writer)->appendVideo(frameAt(greyFrame(kWidth, kHeight, 60 + i), i / 30.0, 1 / 30.0)));
    if (i % 10 == 0) {
      EXPECT_TRUE(countedAreInTheFile()) << "at frame " << i;
    }
  }
  // Fragments of half a second close as the later frames come.
  EXPECT_TRUE(testing::waitUntil([&] { return (*writer)->videoFramesOnDisk() >= 30; }))
      << (*writer)->videoFramesOnDisk() << " frames counted on the disk";
  EXPECT_TRUE(countedAreInTheFile());
  EXPECT_LT((*writer)->videoFramesOnDisk(), kFrames) << "the open fragment counted as on the disk";
  ASSERT_EQ(finish(**writer, kFrames / 30.0), MovieWriter::Status::completed);
  const auto info = loadMovieInfo(file);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->videoFrames, kFrames);
  EXPECT_EQ((*writer)->videoFramesOnDisk(), kFrames);
}

TEST_F(MovieWriterTest, FinishingCompletesTheFileAfterTheWriterIsReleased) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::h264, false);
  writeOneSecond(*writer, 3, false);
  std::promise<std::pair<MovieWriter::Status, std::thread::id>> done;
  writer->finishWriting(hostTime(4), [&](MovieWriter::Status s) {
    done.set_value({s, std::this_thread::get_id()});
  });
  writer.reset();
  const auto [status, thread] = done.get_future().get();
  EXPECT_EQ(status, MovieWriter::Status::completed);
  EXPECT_NE(thread, std::this_thread::get_id());
  EXPECT_EQ(testing::probeMovie(file)->video()->packets, 30);
}

TEST_F(MovieWriterTest, RefusesWorkOutOfOrderAndReportsWhatFailed) {
  EXPECT_FALSE((*makeMovieWriter(folder_ / "empty.mov"))->startWriting());  // no inputs
  auto writer = std::move(*makeMovieWriter(folder_ / "clip.mov"));
  ASSERT_TRUE(writer->addVideoInput(smallVideo()));
  EXPECT_FALSE(writer->addVideoInput(smallVideo()));
  EXPECT_FALSE(writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 1), 0, 0.1)));  // not started

  auto missingFolder = std::move(*makeMovieWriter(folder_ / "missing" / "clip.mov"));
  ASSERT_TRUE(missingFolder->addVideoInput(smallVideo()));
  auto failed = missingFolder->startWriting();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind(), MediaError::Kind::fileFailed);
  EXPECT_EQ(missingFolder->status(), MovieWriter::Status::failed);

  auto odd = std::move(*makeMovieWriter(folder_ / "odd.mov"));
  VideoSettings oddSize = smallVideo();
  oddSize.width = 63;
  ASSERT_TRUE(odd->addVideoInput(oddSize));
  auto refused = odd->startWriting();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), MediaError::Kind::encoderFailed);
}

TEST_F(MovieWriterTest, ACancelledMovieTakesNoMoreSamples) {
  const fs::path file = folder_ / "clip.mov";
  auto writer = started(file, VideoCodec::h264, false);
  writer->startSession(hostTime(0));
  ASSERT_TRUE(writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 1), 0, 0.1)));
  writer->cancelWriting();
  EXPECT_EQ(writer->status(), MovieWriter::Status::cancelled);
  EXPECT_FALSE(writer->isReadyForVideo());
  EXPECT_FALSE(writer->appendVideo(frameAt(greyFrame(kWidth, kHeight, 1), 0.1, 0.1)));
  EXPECT_EQ(finish(*writer, 1), MovieWriter::Status::cancelled);
}

}  // namespace
}  // namespace vx
