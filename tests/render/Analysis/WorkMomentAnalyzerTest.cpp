#include "render/Analysis/WorkMomentAnalyzer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Director/CoarsePicture.h"
#include "core/Director/WorkMomentFinder.h"
#include "platform/media/VideoTrackReader.h"
#include "render/Analysis/MovieSampler.h"
#include "tests/support/MovieProbe.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace work_moment_analyzer_test {

namespace fs = std::filesystem;

// Twelve seconds of a light grey screen, 320 × 180 at 30 frames a second; dark boxes appear at
// their times (a button pressed, a field filled) and stay.
constexpr int kWidth = 320, kHeight = 180, kFps = 30;
constexpr double kLength = 12;

struct Box {
  double appears = 0;
  UnitPoint2 at;
};

struct Waypoint {
  double t = 0;
  UnitPoint2 at;
};

const UnitPoint2 kHome{0.5, 0.5}, kFirst{0.25, 0.3}, kSecond{0.75, 0.3}, kThird{0.75, 0.7},
    kFourth{0.25, 0.7};
constexpr double kFrame = 1.0 / kFps;
constexpr double kSample = 1.0 / 60;

// The pointer rests at home from the start, then at four places, gliding quickly between them.
// Its first look at the first place falls one frame before a key frame (of a movie with one a
// second) where a box then appears; at the second, one frame after a key frame, where one box
// appears then and another later; the third rest sees nothing change; the fourth is far from a
// key frame in a movie with few of them.
const std::vector<Waypoint> kPath = {
    {0, kHome},
    {1.4, kHome},
    {2.0 - kFrame - WorkMomentFinder::kSettle, kFirst},
    {4.4, kFirst},
    {5.0 + kFrame - WorkMomentFinder::kSettle, kSecond},
    {6.6, kSecond},
    {7.0, kThird},
    {8.5, kThird},
    {9.1, kFourth},
};
const UnitPoint2 kBeside{0.03, 0.04}, kAcross{-0.03, -0.04};
const std::vector<Box> kBoxes = {
    {0.45, kHome + kBeside},  {2.0, kFirst + kBeside},   {5.0 + kFrame, kSecond + kBeside},
    {5.6, kSecond + kAcross}, {10.4, kFourth + kBeside},
};

// A 320 × 180 recording whose pointer goes from waypoint to waypoint in straight lines, sampled 60
// times a second; its input was not read.
RecordingMetadata recording() {
  RecordingMetadata metadata(kLength, Size2{kWidth, kHeight});
  std::vector<CursorSample> samples;
  for (int i = 0; i <= static_cast<int>(kLength * 60); ++i) {
    const double t = i * kSample;
    auto after = std::ranges::find_if(kPath, [&](const Waypoint& w) { return w.t > t; });
    UnitPoint2 at = after == kPath.end() ? kPath.back().at : after->at;
    if (after != kPath.begin() && after != kPath.end()) {
      const Waypoint& before = *(after - 1);
      at = UnitPoint2::lerp(before.at, after->at, (t - before.t) / (after->t - before.t));
    }
    samples.push_back({t, at});
  }
  metadata.cursorSamples = std::move(samples);
  metadata.health.keyboardCaptured = false;
  return metadata;
}

// The boxes drawn by the ffmpeg tool, each from the first frame at or after its time; the movie's
// own times are the screen's shifted by `shift` seconds.
std::string drawing(double shift) {
  std::string boxes;
  for (const Box& box : kBoxes) {
    boxes += fmt::format("{}drawbox=x={}:y={}:w=24:h=16:color=0x2050a0:t=fill:enable='gte(t,{:.4f})'",
                         boxes.empty() ? "" : ",", static_cast<int>(box.at.x * kWidth) - 12,
                         static_cast<int>(box.at.y * kHeight) - 8, box.appears + shift - kFrame / 4);
  }
  return boxes;
}

bool encode(const fs::path& movie, const std::string& filters, const std::string& encoder, double length) {
  testing::runCommand(fmt::format(
      "ffmpeg -nostdin -v error -y -f lavfi -i color=c=0xd8d8d8:size={}x{}:rate={} -t {} -vf \"{}\" {} "
      "-pix_fmt yuv420p {} 2>&1",
      kWidth, kHeight, kFps, length, filters, encoder, testing::quoted(movie)));
  return fs::exists(movie) && fs::file_size(movie) > 0;
}

// As the recorder writes: libx264 for real time, no frames reordered; key frames only where the
// interval puts them, not where the picture changes.
const std::string kRealTime = "-c:v libx264 -preset veryfast -tune zerolatency -sc_threshold 0";

// The moments a forward pass over every frame from the first finds: the test's own reading, which
// jumps nowhere.
std::vector<ClickEvent> forwardMoments(const fs::path& movie, const RecordingMetadata& metadata) {
  WorkMomentFinder finder(metadata);
  auto reader = VideoTrackReader::open(movie);
  if (!reader || !(*reader)->start(0)) return {};
  std::unique_ptr<DecodedVideoFrame> shown, ahead = (*reader)->next();
  for (const double t : finder.pictureTimes()) {
    while (ahead && ahead->time() <= t + MovieSampler::kTimeSlack) {
      shown = std::move(ahead);
      ahead = (*reader)->next();
    }
    const DecodedVideoFrame* frame = shown.get();
    if (!frame && ahead && ahead->time() - t <= MovieSampler::kTolerance) frame = ahead.get();
    const auto planes = frame ? (*reader)->planes(*frame) : nullptr;
    if (!planes) {
      finder.see(nullptr);
      continue;
    }
    const CoarsePicture picture = CoarsePicture::fromPlanes(
        planes->plane(0), planes->bytesPerRow[0], planes->plane(1), planes->bytesPerRow[1], planes->plane(2),
        planes->bytesPerRow[2], planes->width, planes->height);
    finder.see(&picture);
  }
  return finder.moments();
}

class WorkMomentAnalyzerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { folder_ = new fs::path(testing::makeTestFolder("work-moments")); }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }
  static fs::path* folder_;
};

fs::path* WorkMomentAnalyzerTest::folder_ = nullptr;

TEST_F(WorkMomentAnalyzerTest, FindsWhatAForwardPassOverEveryFrameFinds) {
  const fs::path& folder = *folder_;
  struct Case {
    const char* name;
    fs::path movie;
    // The moments at home, the first, second and fourth places, or without home where the movie
    // has no picture for the pointer's first rest.
    std::size_t moments;
  };
  std::vector<Case> cases = {
      {"as the recorder writes, a key frame a second", folder / "recorded.mov", 4},
      {"a key frame every five seconds", folder / "sparse.mov", 4},
      {"one key frame", folder / "single.mov", 4},
      {"key frames that only begin a gradual refresh", folder / "refresh.mov", 4},
      {"frames reordered around their key frames", folder / "reordered.mov", 4},
      {"a movie cut after a key frame, starting on a frame decoded from it", folder / "cut.mov", 4},
      {"a movie whose first frame comes after the pointer's first rest", folder / "late.mov", 3},
  };
  const std::string plain = drawing(0);
  ASSERT_TRUE(encode(cases[0].movie, plain, kRealTime + " -g 30", kLength));
  ASSERT_TRUE(encode(cases[1].movie, plain, kRealTime + " -g 150", kLength));
  ASSERT_TRUE(encode(cases[2].movie, plain, kRealTime + " -g 1000", kLength));
  ASSERT_TRUE(encode(cases[3].movie, plain, kRealTime + " -g 30 -x264-params intra-refresh=1", kLength));
  ASSERT_TRUE(
      encode(cases[4].movie, plain, "-c:v libx264 -preset veryfast -bf 3 -g 30 -sc_threshold 0", kLength));
  // Cut by copying from 1.5 s: the key frame at 1 s stays in the file, before its first frame shown.
  const fs::path uncut = folder / "uncut.mov";
  ASSERT_TRUE(encode(uncut, drawing(1.5), kRealTime + " -g 30", kLength + 1.5));
  testing::runCommand(fmt::format("ffmpeg -nostdin -v error -y -ss 1.5 -i {} -c copy {} 2>&1",
                                  testing::quoted(uncut), testing::quoted(cases[5].movie)));
  ASSERT_TRUE(fs::exists(cases[5].movie));
  ASSERT_TRUE(
      encode(cases[6].movie, drawing(-0.6) + ",setpts=PTS+0.6/TB", kRealTime + " -g 30", kLength - 0.6));

  const RecordingMetadata metadata = recording();
  for (const Case& c : cases) {
    const std::vector<ClickEvent> expected = forwardMoments(c.movie, metadata);
    EXPECT_EQ(expected.size(), c.moments) << c.name;
    const std::vector<ClickEvent> found = WorkMomentAnalyzer::moments(c.movie, metadata);
    EXPECT_EQ(found.size(), expected.size()) << c.name;
    if (found.size() != expected.size()) continue;
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_DOUBLE_EQ(found[i].t, expected[i].t) << c.name << ", moment " << i;
      EXPECT_EQ(found[i].position, expected[i].position) << c.name << ", moment " << i;
      EXPECT_TRUE(found[i].isInferred) << c.name;
    }
  }
}

TEST_F(WorkMomentAnalyzerTest, AMovieThatCannotBeReadOrAStopBeforehandGivesNone) {
  const RecordingMetadata metadata = recording();
  EXPECT_TRUE(WorkMomentAnalyzer::moments(*folder_ / "missing.mov", metadata).empty());
  const fs::path movie = *folder_ / "stopped.mov";
  ASSERT_TRUE(encode(movie, drawing(0), kRealTime + " -g 30", kLength));
  std::stop_source stop;
  stop.request_stop();
  EXPECT_TRUE(WorkMomentAnalyzer::moments(movie, metadata, stop.get_token()).empty());
}

}  // namespace work_moment_analyzer_test
}  // namespace vx
