// The segment logic (timeline, rollover, preparation, manifest) against fake movie writers.
#include "capture/SegmentWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/dispatch/ManualClock.h"
#include "support/FakeMovieWriter.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::FakeWriterFactory;
using testing::hostTime;

class SegmentWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("segments") / "recording"; }
  void TearDown() override { fs::remove_all(folder_.parent_path()); }

  std::shared_ptr<SegmentWriter> make(bool hasAudio = false, double segmentDuration = 30) {
    SegmentWriter::Environment environment{fakes_.factory(), &clock_, false};
    auto writer = SegmentWriter::create(folder_, id_, 64, 48, 60, hasAudio, segmentDuration, environment);
    EXPECT_TRUE(writer) << (writer ? "" : writer.error().message());
    return writer ? *writer : nullptr;
  }

  // A frame stamped `seconds` on the host clock; the manual clock is moved there too.
  std::expected<void, CaptureError> frame(SegmentWriter& writer, double seconds) {
    clock_.set(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
    return writer.append(testing::frameAt(picture_, seconds, 1 / 60.0));
  }
  void audio(SegmentWriter& writer, double seconds) { writer.append(testing::audioAt(sound_, seconds)); }

  std::vector<double> videoTimes(const std::string& file) {
    std::vector<double> times;
    if (auto movie = fakes_.log->movie(file)) {
      for (const auto& t : movie->video) times.push_back(t.seconds());
    }
    return times;
  }

  SegmentWriter::Manifest manifest() {
    return SegmentWriter::Manifest::load(folder_ / "manifest.json").value();
  }

  fs::path folder_;
  UUID id_ = UUID::random();
  FakeWriterFactory fakes_;
  ManualClock clock_;
  std::shared_ptr<const PixelBuffer> picture_ = testing::greyFrame(64, 48, 128);
  std::shared_ptr<const AudioBuffer> sound_ = testing::tone(0.01);
};

TEST_F(SegmentWriterTest, CreationMakesTheFolderWritesAnOpenManifestAndPreparesSegmentZero) {
  auto writer = make();
  ASSERT_TRUE(writer);
  EXPECT_TRUE(fs::is_directory(folder_));
  const auto first = manifest();
  EXPECT_EQ(first.recordingID, id_);
  EXPECT_EQ(first.width, 64);
  EXPECT_EQ(first.height, 48);
  EXPECT_EQ(first.fps, 60);
  EXPECT_TRUE(first.segments.empty());
  EXPECT_FALSE(first.isComplete);
  EXPECT_EQ(writer->manifestURL(), folder_ / "manifest.json");
  EXPECT_EQ(writer->totalDuration(), 0);
  EXPECT_FALSE(writer->videoStartHostTime());
  // Segment 0 is open before the first frame comes, so that frame does not wait for its encoder.
  EXPECT_TRUE(fs::exists(folder_ / "segment-000.mov"));
}

TEST_F(SegmentWriterTest, CreationFailsWhenTheFolderOrTheManifestCannotBeWritten) {
  fs::create_directories(folder_.parent_path());
  std::ofstream(folder_.parent_path() / "file") << "x";
  SegmentWriter::Environment environment{fakes_.factory(), &clock_, false};
  auto blocked =
      SegmentWriter::create(folder_.parent_path() / "file" / "rec", id_, 64, 48, 60, false, 30, environment);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message(),
            "Could not write the recording: the recording folder was not created (Not a directory)");

  fs::create_directories(folder_ / "manifest.json");  // a folder where the manifest should go
  auto unwritable = SegmentWriter::create(folder_, id_, 64, 48, 60, false, 30, environment);
  ASSERT_FALSE(unwritable);
  EXPECT_TRUE(unwritable.error().message().starts_with(
      "Could not write the recording: manifest.json was not written ("))
      << unwritable.error().message();
}

TEST_F(SegmentWriterTest, RollsOverAtThirtySecondsOfTimelineWithTheLimitFrameOpeningTheNextSegment) {
  auto writer = make();
  const double origin = 7'000.25;  // any host time: the first frame is time zero
  for (int i = 0; i <= 31 * 60; ++i) ASSERT_TRUE(frame(*writer, origin + i / 60.0));
  EXPECT_EQ(writer->videoStartHostTime(), origin);
  const auto files = writer->finish();

  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], folder_ / "segment-000.mov");
  const auto first = fakes_.log->movie("segment-000.mov");
  const auto second = fakes_.log->movie("segment-001.mov");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->session, MediaTime::make(0, 600));
  EXPECT_EQ(first->video.size(), 1800u);
  EXPECT_EQ(first->end, MediaTime::make(18'000, 600));
  EXPECT_EQ(second->session, MediaTime::make(18'000, 600));
  EXPECT_EQ(second->video.front(), MediaTime::make(18'000, 600));
  EXPECT_EQ(second->end, MediaTime::make(18'600, 600));  // the last frame's own time
  EXPECT_EQ(writer->framesWritten(), 1861);
  EXPECT_EQ(writer->writerRejectedFrames(), 0);
  EXPECT_DOUBLE_EQ(writer->totalDuration(), 31.0);

  const auto final = manifest();
  EXPECT_TRUE(final.isComplete);
  ASSERT_EQ(final.segments.size(), 2u);
  EXPECT_EQ(final.segments[0], (SegmentWriter::Segment{0, "segment-000.mov", 0, 30}));
  EXPECT_EQ(final.segments[1], (SegmentWriter::Segment{1, "segment-001.mov", 30, 1}));
  EXPECT_EQ(writer->segmentURLs(), files);
  // Segment 2 was prepared ahead and is gone again.
  EXPECT_FALSE(fs::exists(folder_ / "segment-002.mov"));
  EXPECT_TRUE(fakes_.log->movie("segment-002.mov")->cancelled);
}

TEST_F(SegmentWriterTest, APauseIsCutOutOfTheTimeline) {
  auto writer = make(true);
  for (int i = 0; i <= 300; ++i) ASSERT_TRUE(frame(*writer, 100 + i / 60.0));  // 5 s
  writer->setPaused(true);
  ASSERT_TRUE(frame(*writer, 105.5));  // dropped while paused
  audio(*writer, 105.6);
  clock_.set(std::chrono::seconds(115));
  writer->setPaused(false);
  ASSERT_TRUE(frame(*writer, 115 + 1 / 60.0));
  EXPECT_NEAR(writer->totalDuration(), 5 + 1 / 60.0, 1e-9);
  for (int i = 2; i <= 26 * 60; ++i) ASSERT_TRUE(frame(*writer, 115 + i / 60.0));
  writer->finish();

  const auto times = videoTimes("segment-000.mov");
  ASSERT_EQ(times.size(), 1800u);  // 30 s of recorded time, not 20
  EXPECT_NEAR(times[301], 5 + 1 / 60.0, 1e-9);
  EXPECT_EQ(writer->framesWritten(), 301 + 26 * 60);
  // Only the silence it began with, since no sound had come: the sound during the pause is dropped.
  EXPECT_EQ(fakes_.log->movie("segment-000.mov")->audio, (std::vector<MediaTime>{MediaTime::make(0, 600)}));
  EXPECT_EQ(fakes_.log->movie("segment-000.mov")->audioFrames, (std::vector<std::size_t>{3072}));
  EXPECT_NEAR(manifest().segments.at(1).start, 30, 1e-9);
}

TEST_F(SegmentWriterTest, TimesNeverGoBackwardsForFramesOrAudio) {
  auto writer = make(true);
  audio(*writer, 49);  // before the first frame
  ASSERT_TRUE(frame(*writer, 50));
  ASSERT_TRUE(frame(*writer, 50.5));
  ASSERT_TRUE(frame(*writer, 50.25));  // earlier than the last: dropped, not counted
  ASSERT_TRUE(frame(*writer, 50.5));   // the same time: taken
  audio(*writer, 50.4);                // later than the frames it goes with, as sound servers deliver it
  audio(*writer, 50.3);                // earlier than the last sound: dropped
  audio(*writer, 50.5);
  ASSERT_TRUE(frame(*writer, 49.9));  // before the timeline's zero
  writer->finish();
  EXPECT_EQ(videoTimes("segment-000.mov"), (std::vector<double>{0, 0.5, 0.5}));
  const auto movie = fakes_.log->movie("segment-000.mov");
  EXPECT_EQ(movie->audio, (std::vector<MediaTime>{MediaTime::make(240, 600), MediaTime::make(300, 600)}));
  EXPECT_EQ(writer->framesWritten(), 3);
  EXPECT_EQ(writer->writerRejectedFrames(), 0);
}

// A repeat counts as one only when it is written: one the encoder refuses, or one whose time
// does not move on, is no frame of the movie. A new picture is no repeat, however it came.
TEST_F(SegmentWriterTest, RepeatsAreTheWrittenFramesThatShowThePictureBeforeThemAgain) {
  auto writer = make();
  const auto other = testing::greyFrame(64, 48, 30);
  const auto at = [&](const std::shared_ptr<const PixelBuffer>& picture, double seconds) {
    clock_.set(std::chrono::nanoseconds(std::llround(seconds * 1e9)));
    return writer->append(testing::frameAt(picture, seconds, 1 / 60.0));
  };
  ASSERT_TRUE(at(picture_, 10));
  ASSERT_TRUE(at(picture_, 10 + 1 / 60.0));  // a repeat
  ASSERT_TRUE(at(picture_, 10));             // back in time: dropped, no repeat
  ASSERT_TRUE(at(other, 10 + 2 / 60.0));     // a new picture
  *fakes_.videoRoom = 0;
  (void)at(other, 10 + 3 / 60.0);  // refused
  *fakes_.videoRoom = -1;
  ASSERT_TRUE(at(other, 10 + 4 / 60.0));     // a repeat of the last written
  ASSERT_TRUE(at(picture_, 10 + 5 / 60.0));  // the first picture again, after another
  writer->finish();
  EXPECT_EQ(writer->framesWritten(), 5);
  EXPECT_EQ(writer->writerRejectedFrames(), 1);
  EXPECT_EQ(writer->repeatedFrames(), 2);
}

TEST_F(SegmentWriterTest, SystemAudioFromBeforeTheFirstFrameIsKeptFromThatFramesTimeOn) {
  auto writer = make(true);
  const auto tenth = testing::tone(0.1);
  writer->append(testing::audioAt(tenth, 9.5));   // over before the first frame
  writer->append(testing::audioAt(tenth, 9.95));  // half of it after the first frame
  writer->append(testing::audioAt(tenth, 10.05));
  ASSERT_TRUE(frame(*writer, 10));
  writer->append(testing::audioAt(tenth, 9.99));  // late, and still partly before: cut too, but in order
  writer->append(testing::audioAt(tenth, 10.15));
  writer->finish();
  const auto movie = fakes_.log->movie("segment-000.mov");
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->audio, (std::vector<MediaTime>{MediaTime::make(0, 600), MediaTime::make(30, 600),
                                                  MediaTime::make(90, 600)}));
  EXPECT_EQ(movie->audioFrames, (std::vector<std::size_t>{2400, 4800, 4800}));
}

TEST_F(SegmentWriterTest, SystemAudioThatArrivesAfterARolloverStillGoesIntoTheSegmentItBelongsTo) {
  auto writer = make(true, 2);
  for (int i = 0; i <= 120; ++i) ASSERT_TRUE(frame(*writer, 100 + i / 60.0));  // the last opens segment 1
  audio(*writer, 101.95);  // sound of segment 0, delivered after the frames
  ASSERT_TRUE(frame(*writer, 102 + 1 / 60.0));
  audio(*writer, 102.02);  // the first sound of segment 1 closes segment 0
  audio(*writer, 101.98);  // too late: times never go back
  // Without any more sound, segment 1 closes once the frames are a second past its end.
  for (int i = 2; i <= 120 + 62; ++i) ASSERT_TRUE(frame(*writer, 102 + i / 60.0));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (manifest().segments.size() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(manifest().segments.size(), 2u);
  writer->finish();

  // After the silence it began with, since no sound had come before its first frame.
  EXPECT_EQ(fakes_.log->movie("segment-000.mov")->audio,
            (std::vector<MediaTime>{MediaTime::make(0, 600), MediaTime::make(1170, 600)}));
  EXPECT_EQ(fakes_.log->movie("segment-000.mov")->end, MediaTime::make(1200, 600));
  // The sound server had delivered nothing yet when segment 1 opened: it too begins with silence.
  EXPECT_EQ(fakes_.log->movie("segment-001.mov")->audio,
            (std::vector<MediaTime>{MediaTime::make(1200, 600), MediaTime::make(1212, 600)}));
  EXPECT_EQ(fakes_.log->movie("segment-001.mov")->end, MediaTime::make(2400, 600));
  const auto final = manifest();
  ASSERT_EQ(final.segments.size(), 3u);
  EXPECT_EQ(final.segments[0], (SegmentWriter::Segment{0, "segment-000.mov", 0, 2}));
  EXPECT_EQ(final.segments[1], (SegmentWriter::Segment{1, "segment-001.mov", 2, 2}));
}

TEST_F(SegmentWriterTest, FinishingWithoutFramesLeavesACompleteEmptyManifestAndNoFiles) {
  auto writer = make();
  const auto before = std::chrono::system_clock::now();
  EXPECT_TRUE(writer->finish().empty());
  const auto final = manifest();
  EXPECT_TRUE(final.isComplete);
  EXPECT_TRUE(final.segments.empty());
  EXPECT_GE(final.createdAt, before - std::chrono::milliseconds(1));
  EXPECT_FALSE(fs::exists(folder_ / "segment-000.mov"));
  EXPECT_TRUE(fakes_.log->movie("segment-000.mov")->cancelled);
}

TEST_F(SegmentWriterTest, AFailedPreparationIsMadeUpOnTheSamplePathAndAFailureThereIsRaisedOnce) {
  fakes_.refuse->names = {"segment-001.mov", "segment-001.mov"};  // ahead and on the sample path
  auto writer = make(false, 1);
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(frame(*writer, i / 60.0));
  auto failed = frame(*writer, 1.0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Could not write the recording: segment-001.mov was not created");
  ASSERT_TRUE(frame(*writer, 1 + 1 / 60.0));  // the next frame tries again, and succeeds
  const auto files = writer->finish();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_NEAR(videoTimes("segment-001.mov").front(), 1 + 1 / 60.0, 1e-9);
  EXPECT_NEAR(manifest().segments.at(1).start, 1 + 1 / 60.0, 1e-9);
  EXPECT_EQ(writer->framesWritten(), 61);
}

TEST_F(SegmentWriterTest, ASegmentWhoseFileFailsIsLeftOutOfTheManifest) {
  fakes_.failToFinish = {"segment-001.mov"};
  auto writer = make(false, 1);
  for (int i = 0; i <= 150; ++i) ASSERT_TRUE(frame(*writer, i / 60.0));
  const auto files = writer->finish();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].filename(), "segment-002.mov");
  const auto final = manifest();
  ASSERT_EQ(final.segments.size(), 2u);
  EXPECT_EQ(final.segments[0].index, 0);
  EXPECT_EQ(final.segments[1].index, 2);
  EXPECT_TRUE(fs::exists(folder_ / "segment-001.mov"));  // left where it is
}

TEST_F(SegmentWriterTest, EachFinishedSegmentIsInTheManifestBeforeTheRecordingEnds) {
  auto writer = make(false, 1);
  for (int i = 0; i <= 120; ++i) ASSERT_TRUE(frame(*writer, i / 60.0));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (manifest().segments.size() < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const auto running = manifest();
  EXPECT_EQ(running.segments.size(), 2u);
  EXPECT_FALSE(running.isComplete);
  writer->finish();
}

TEST_F(SegmentWriterTest, SystemAudioGoesOnlyIntoSegmentsThatHaveAnAudioInput) {
  auto silent = make(false);
  ASSERT_TRUE(frame(*silent, 1));
  audio(*silent, 1.1);
  silent->finish();
  EXPECT_FALSE(fakes_.log->movie("segment-000.mov")->audioInput);
  EXPECT_TRUE(fakes_.log->movie("segment-000.mov")->audio.empty());
}

TEST(SegmentWriterSettingsTest, BitRateFollowsThePixelRateWithAFloorAndHalfForHEVC) {
  struct Case {
    Size2 size;
    std::int64_t fps;
    std::int64_t h264, hevc;
  };
  const Case cases[] = {
      {{1920, 1080}, 60, 10'368'000, 5'184'000},
      {{1920, 1080}, 30, 8'000'000, 4'000'000},
      {{3840, 2160}, 60, 41'472'000, 20'736'000},
      {{64, 48}, 30, 8'000'000, 4'000'000},
  };
  for (const Case& c : cases) {
    const VideoSettings h264 = SegmentWriter::videoSettings(c.size, c.fps, false);
    const VideoSettings hevc = SegmentWriter::videoSettings(c.size, c.fps, true);
    EXPECT_EQ(h264.compression.averageBitRate, c.h264) << c.size.width << "@" << c.fps;
    EXPECT_EQ(hevc.compression.averageBitRate, c.hevc) << c.size.width << "@" << c.fps;
    EXPECT_EQ(h264.compression.maxKeyFrameInterval, c.fps);
    EXPECT_EQ(h264.codec, VideoCodec::h264);
    EXPECT_EQ(h264.compression.profileLevel, VideoProfile::h264High);
    EXPECT_EQ(hevc.codec, VideoCodec::hevc);
    EXPECT_EQ(hevc.compression.profileLevel, VideoProfile::hevcMain);
    EXPECT_EQ(h264.width, c.size.width);
    EXPECT_EQ(h264.height, c.size.height);
  }
  EXPECT_EQ(SegmentWriter::audioSettings(), (AudioSettings{48'000, 2, 192'000}));
}

}  // namespace
}  // namespace vx
