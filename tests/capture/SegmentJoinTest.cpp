#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "capture/SegmentWriter.h"
#include "platform/media/MovieWriter.h"
#include "support/MovieProbe.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A movie of `seconds` with one frame every 1/30 s (at least one frame), ending exactly there.
fs::path clip(const fs::path& file, double seconds, int grey,
              const MovieWriterFactory& make = makeMovieWriter) {
  auto writer = std::move(*make(file));
  EXPECT_TRUE(writer->addVideoInput(SegmentWriter::videoSettings({64, 48}, 30, false)));
  EXPECT_TRUE(writer->startWriting());
  writer->startSession(testing::hostTime(0));
  for (int i = 0; i == 0 || i / 30.0 < seconds - 1e-9; ++i) {
    while (!writer->isReadyForVideo()) std::this_thread::yield();
    writer->appendVideo(testing::frameAt(testing::greyFrame(64, 48, grey, i), i / 30.0, 1 / 30.0));
  }
  std::promise<MovieWriter::Status> done;
  writer->finishWriting(testing::hostTime(seconds), [&](MovieWriter::Status s) { done.set_value(s); });
  EXPECT_EQ(done.get_future().get(), MovieWriter::Status::completed);
  return file;
}

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SegmentJoinTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("join"); }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(SegmentJoinTest, NoSegmentsIsAnError) {
  auto joined = SegmentWriter::join({}, folder_ / "recording.mov");
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().message(), "Could not write the recording: no segments");
}

// A lone segment as the recorder writes it, in fragments, becomes a plain movie with its index at
// the end, frame for frame, over an earlier attempt.
TEST_F(SegmentJoinTest, OneFragmentedSegmentBecomesAPlainMovieOverAnEarlierOutput) {
  const fs::path only = clip(folder_ / "segment-000.mov", 1.3, 90, makeRecordingMovieWriter);
  const fs::path out = folder_ / "recording.mov";
  std::ofstream(out) << "an earlier attempt";
  ASSERT_TRUE(SegmentWriter::join({only}, out));
  EXPECT_EQ(contents(out).find("moof"), std::string::npos);
  EXPECT_NE(contents(only).find("moof"), std::string::npos);
  const auto movie = testing::probeMovie(out);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->packets, 39);
  EXPECT_NEAR(movie->video()->duration, 1.3, 1e-3);
}

TEST_F(SegmentJoinTest, SegmentsOfAHundredthOfASecondOrLessAreSkipped) {
  const fs::path a = clip(folder_ / "a.mov", 0.5, 40);
  const fs::path blip = clip(folder_ / "blip.mov", 0.008, 250);
  const fs::path b = clip(folder_ / "b.mov", 0.5, 200);
  const fs::path edge = clip(folder_ / "edge.mov", 0.01, 250);
  const fs::path out = folder_ / "recording.mov";
  std::ofstream(out) << "an earlier attempt";
  ASSERT_TRUE(SegmentWriter::join({a, blip, b, edge}, out));
  const auto movie = testing::probeMovie(out);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->packets, 30);
  EXPECT_NEAR(movie->video()->duration, 1.0, 1e-3);
  const auto times = testing::packetTimes(out, "v");
  ASSERT_EQ(times.size(), 30u);
  EXPECT_NEAR(times[15], 0.5, 1e-3);
  EXPECT_NEAR(*testing::meanLuma(out, 0.75), 200, 10);
}

TEST_F(SegmentJoinTest, AnUnreadableSegmentFailsTheJoinAndLeavesNoOutput) {
  const fs::path a = clip(folder_ / "a.mov", 0.3, 40);
  const fs::path broken = folder_ / "segment-001.mov";
  std::ofstream(broken) << "interrupted";
  const fs::path out = folder_ / "recording.mov";
  auto joined = SegmentWriter::join({a, broken}, out);
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().message(), "Could not write the recording: segment-001.mov is not a movie file");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(SegmentWriter::join({folder_ / "missing.mov"}, out));
}

}  // namespace
}  // namespace vx
