// Segment files written with the real encoders, joined, and read back with ffprobe.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "capture/SegmentWriter.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/media/MovieAsset.h"
#include "support/FakeMovieWriter.h"
#include "platform/sanitizer/SanitizerDefaults.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class SegmentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("segment-files"); }
  void TearDown() override { fs::remove_all(folder_); }

  std::shared_ptr<SegmentWriter> make(bool hasAudio, double segmentDuration, bool hevc = false) {
    SegmentWriter::Environment environment{testing::WaitingMovieWriter::factory(), &clock_, hevc};
    auto writer =
        SegmentWriter::create(folder_, UUID::random(), 64, 48, 30, hasAudio, segmentDuration, environment);
    EXPECT_TRUE(writer) << (writer ? "" : writer.error().message());
    return *writer;
  }

  // Frames at 30 fps from host time `from` up to `to`; grey 40 before 0.5 s of host time, 130
  // before 1.0 s, 220 after, so that each stretch can be recognised in the joined movie.
  void frames(SegmentWriter& writer, double from, double to, double audioFrom = 1e9, double audioTo = -1) {
    for (int i = 0; from + i / 30.0 < to - 1e-9; ++i) {
      const double t = from + i / 30.0;
      clock_.set(std::chrono::nanoseconds(std::llround(t * 1e9)));
      const int grey = t < 0.5 - 1e-9 ? 40 : t < 1.0 - 1e-9 ? 130 : 220;
      ASSERT_TRUE(writer.append(testing::frameAt(testing::greyFrame(64, 48, grey, i), t, 1 / 30.0)));
      for (double a = t; a < t + 1 / 30.0 - 1e-9; a += 0.01) {
        if (a >= audioFrom - 1e-9 && a < audioTo - 1e-9)
          writer.append(testing::audioAt(testing::tone(0.01), a));
      }
    }
  }

  fs::path folder_;
  ManualClock clock_;
};

TEST_F(SegmentFilesTest, RollingSegmentsJoinIntoOneMovieWithEachSegmentAtItsOffset) {
  auto writer = make(false, 0.5);
  frames(*writer, 0, 1.2);  // 36 frames, the last at 35/30 s
  const auto files = writer->finish();
  ASSERT_EQ(files.size(), 3u);
  const long packets[] = {15, 15, 6};
  const double durations[] = {0.5, 0.5, 5 / 30.0};
  const auto manifest = SegmentWriter::Manifest::load(writer->manifestURL()).value();
  for (int i = 0; i < 3; ++i) {
    const auto movie = testing::probeMovie(files[i]);
    ASSERT_TRUE(movie && movie->video()) << files[i];
    EXPECT_EQ(movie->video()->packets, packets[i]) << i;
    EXPECT_NEAR(movie->video()->duration, durations[i], 1e-3) << i;
    EXPECT_NEAR(manifest.segments[i].duration, durations[i], 1e-9) << i;
    EXPECT_FALSE(movie->audio());
  }

  const fs::path joined = folder_ / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto movie = testing::probeMovie(joined);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->packets, 36);
  EXPECT_NEAR(movie->video()->duration, 35 / 30.0, 1e-3);
  EXPECT_FALSE(movie->audio());
  const auto times = testing::packetTimes(joined, "v");
  ASSERT_EQ(times.size(), 36u);
  EXPECT_NEAR(times[15], 0.5, 1e-3);
  EXPECT_NEAR(times[30], 1.0, 1e-3);
  EXPECT_NEAR(*testing::meanLuma(joined, 0.25), 40, 10);
  EXPECT_NEAR(*testing::meanLuma(joined, 0.75), 130, 10);
  EXPECT_NEAR(*testing::meanLuma(joined, 1.1), 220, 10);
  for (const auto& file : files) EXPECT_TRUE(fs::exists(file));  // the join leaves them
}

TEST_F(SegmentFilesTest, AudioOfOnlyTheMiddleSegmentSitsAtItsOffsetInTheJoinedMovie) {
  auto writer = make(true, 0.5);
  frames(*writer, 0, 1.5, 0.5, 1.0);
  const auto files = writer->finish();
  ASSERT_EQ(files.size(), 3u);
  // The first began before any sound came: only silence, which the join leaves out.
  EXPECT_LE(loadMovieInfo(files[0])->audioDuration, SegmentWriter::kSilentTrackSeconds);
  EXPECT_TRUE(testing::probeMovie(files[1])->audio());
  EXPECT_FALSE(testing::probeMovie(files[2])->audio());

  const fs::path joined = folder_ / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto movie = testing::probeMovie(joined);
  ASSERT_TRUE(movie && movie->video() && movie->audio());
  EXPECT_NEAR(movie->video()->duration, 44 / 30.0, 1e-3);
  EXPECT_NEAR(movie->audio()->start, 0.5, 0.03);
  EXPECT_NEAR(movie->audio()->start + movie->audio()->duration, 1.0, 0.03);
  EXPECT_GT(*testing::peakLevel(joined, 0.6, 0.9), 0.3);
}

// With the recording's own writer: a segment whose system audio has not come is on the disk with its
// first pictures, and a recording in which none ever came joins into a movie without sound.
TEST_F(SegmentFilesTest, ASegmentWithoutSoundYetIsOnTheDiskWithItsFirstPictures) {
  auto made = SegmentWriter::create(folder_, UUID::random(), 64, 48, 30, true, 30,
                                    SegmentWriter::Environment{makeRecordingMovieWriter, &clock_, false});
  ASSERT_TRUE(made);
  SegmentWriter& writer = **made;
  ASSERT_TRUE(writer.append(testing::frameAt(testing::greyFrame(64, 48, 200, 0), 0, 1 / 30.0)));
  ASSERT_TRUE(writer.append(testing::frameAt(testing::greyFrame(64, 48, 80, 1), 1 / 30.0, 1 / 30.0)));
  const fs::path first = folder_ / SegmentWriter::segmentFileName(0);
  // Generous: the point is that the pictures come at all while the segment is still open.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::optional<testing::ProbedMovie> early;
  while (std::chrono::steady_clock::now() < deadline) {
    early = testing::probeMovie(first);
    if (early && early->video() && early->video()->packets > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(early && early->video()) << "nothing of the first pictures reached the disk";

  for (int i = 2; i < 30; ++i) {
    while (!writer.isReadyForVideo()) std::this_thread::yield();
    ASSERT_TRUE(writer.append(testing::frameAt(testing::greyFrame(64, 48, 80, i), i / 30.0, 1 / 30.0)));
  }
  const auto files = writer.finish();
  ASSERT_EQ(files.size(), 1u);
  const fs::path joined = folder_ / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto movie = testing::probeMovie(joined);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_FALSE(movie->audio()) << "the joined movie has a sound track without sound";
}

TEST_F(SegmentFilesTest, APauseLeavesNoGapInTheJoinedMovie) {
  auto writer = make(false, 0.4);
  frames(*writer, 0, 0.5);
  clock_.set(std::chrono::milliseconds(500));
  writer->setPaused(true);
  frames(*writer, 0.5, 3.0);  // while paused: all dropped
  clock_.set(std::chrono::seconds(10));
  writer->setPaused(false);
  frames(*writer, 10, 10.5);  // the first of these follows the last before the pause
  const auto files = writer->finish();
  const fs::path joined = folder_ / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto times = testing::packetTimes(joined, "v");
  ASSERT_EQ(times.size(), 15u + 15u);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1 / 30.0, 2e-3) << i;
  EXPECT_NEAR(writer->totalDuration(), 29 / 30.0, 2e-3);
}

TEST_F(SegmentFilesTest, SoftwareHEVCSegmentsJoinAsHEVCTaggedHvc1) {
  auto writer = make(false, 0.5, true);
  frames(*writer, 0, 1.0);
  const auto files = writer->finish();
  ASSERT_EQ(files.size(), 2u);
  const fs::path joined = folder_ / "recording.mov";
  ASSERT_TRUE(SegmentWriter::join(files, joined));
  const auto movie = testing::probeMovie(joined);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->codec, "hevc");
  EXPECT_EQ(movie->video()->profile, "Main");
  EXPECT_EQ(movie->video()->tag, "hvc1");
  EXPECT_EQ(movie->video()->packets, 30);
}

// The real writer's failure to make a segment reads as one sentence with the system's reason once.
TEST_F(SegmentFilesTest, ASegmentThatCannotBeCreatedIsToldWithItsNameAndTheReasonOnce) {
  // A folder that is not empty stands where the first segment goes, so it is not removed first.
  fs::create_directories(folder_ / "segment-000.mov");
  std::ofstream(folder_ / "segment-000.mov" / "kept") << "x";
  auto writer = make(false, 30);
  clock_.set(std::chrono::nanoseconds::zero());
  auto failed = writer->append(testing::frameAt(testing::greyFrame(64, 48, 40, 0), 0, 1 / 30.0));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "Could not write the recording: segment-000.mov was not created (Is a directory)");
  writer->finish();
}

}  // namespace
}  // namespace vx
