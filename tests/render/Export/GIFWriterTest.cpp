#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "tests/render/Export/ExportFixtures.h"
#include "tests/support/GIFProbe.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::ExportFixture;
using testing::RGB;

// The colour a viewer shows at (x, y) once `frame` has been drawn.
RGB gifPixel(const testing::ProbedGIF& gif, std::size_t frame, int x, int y) {
  const auto& rgb = gif.frames[frame].composed;
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(gif.width) + static_cast<std::size_t>(x)) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::string fileContents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GIFWriterTest : public ExportFixture {
 protected:
  static ExportSettings gif(Size2 size = {kWidth, kHeight}, std::int64_t fps = 10) {
    return ExportSettings(size, fps, VideoCodecChoice::h264, ExportContainer::gif, ContentFit::fill,
                          std::nullopt, false, std::nullopt, false);
  }

  std::expected<fs::path, ExportFailure> exportGIF(const fs::path& to, ExportSettings settings = gif(),
                                                   const Exporter::Progress& progress = {}) {
    return exportMovie(to, settings, progress);
  }
};

TEST_F(GIFWriterTest, EverySlotOfTheFrameClockIsAFrameAndTheGIFLoopsForever) {
  useOneMovie(2);
  std::mutex lock;
  std::vector<ExportProgress> reports;
  const fs::path file = folder / "demo.gif";
  auto written = exportGIF(file, gif(), [&](const ExportProgress& p) {
    std::lock_guard hold(lock);
    reports.push_back(p);
  });
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, file);
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());

  const auto probed = testing::probeGIF(file);
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->signature, "GIF89a");
  EXPECT_EQ(probed->width, kWidth);
  EXPECT_EQ(probed->height, kHeight);
  ASSERT_TRUE(probed->loopCount);
  EXPECT_EQ(*probed->loopCount, 0);
  ASSERT_EQ(probed->frames.size(), 20u);
  for (const auto& frame : probed->frames) EXPECT_EQ(frame.delay, 10);
  const RGB centre = gifPixel(*probed, 19, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(testing::near(centre, shownColour, 8)) << testing::describe(centre);

  std::vector<std::int64_t> at;
  for (const auto& p : reports) {
    EXPECT_EQ(p.totalFrames, 20);
    EXPECT_EQ(p.stage, "Encoding GIF");
    at.push_back(p.framesWritten);
  }
  EXPECT_EQ(at, (std::vector<std::int64_t>{0, 5, 10, 15}));

  const auto movie = testing::probeMovie(file);
  ASSERT_TRUE(movie && movie->video());
  EXPECT_EQ(movie->video()->codec, "gif");
  EXPECT_EQ(movie->video()->packets, 20);
  EXPECT_NEAR(movie->duration, 2.0, 0.011);
}

TEST_F(GIFWriterTest, SizesAreEvenedAndDelaysOfWholeCentisecondsKeepTheLength) {
  useOneMovie(1);
  struct Case {
    Size2 size;
    std::int64_t fps;
    std::size_t frames;
    int minDelay, maxDelay;
  };
  const Case cases[] = {
      // 1/15 s is no whole number of centiseconds: 7, 6, 7, … so that 15 frames last a second.
      {{kWidth, kHeight}, 15, 15, 6, 7},
      // Above 50 fps players slow a GIF down; the clock runs at 50.
      {{kWidth + 1, kHeight + 1}, 60, 50, 2, 2},
      {{kWidth, kHeight}, 50, 50, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    const fs::path file = folder / fmt::format("{}.gif", c.fps);
    auto written = exportGIF(file, gif(c.size, c.fps));
    ASSERT_TRUE(written) << written.error().message();
    const auto probed = testing::probeGIF(file);
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->width, kWidth);
    EXPECT_EQ(probed->height, kHeight);
    ASSERT_EQ(probed->frames.size(), c.frames);
    EXPECT_EQ(probed->totalDelay(), 100);
    for (const auto& frame : probed->frames) {
      EXPECT_GE(frame.delay, c.minDelay);
      EXPECT_LE(frame.delay, c.maxDelay);
    }
  }
}

TEST_F(GIFWriterTest, TheIntroCardIsDrawnBeforeTheRecording) {
  useOneMovie(1);
  TitleCard intro;
  intro.text = "Welcome";
  intro.duration = 1;
  intro.background = {0, 0, 1, 1};
  intro.animation = OverlayAnimation::none;
  project.intro = intro;
  const fs::path file = folder / "intro.gif";
  auto written = exportGIF(file);
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeGIF(file);
  ASSERT_TRUE(probed);
  // A second of card and a second of recording, no slot lost.
  ASSERT_EQ(probed->frames.size(), 20u);
  EXPECT_EQ(probed->totalDelay(), 200);
  const RGB card = gifPixel(*probed, 0, 2, 2);
  EXPECT_TRUE(testing::near(card, {0, 0, 255}, 8)) << testing::describe(card);
  const RGB recording = gifPixel(*probed, 15, 2, 2);
  EXPECT_TRUE(testing::near(recording, shownColour, 8)) << testing::describe(recording);
}

TEST_F(GIFWriterTest, SlotsWithoutAPictureKeepTheFrameBeforeOnScreen) {
  // The timeline promises 2 s; the file holds 0.5 s.
  useOneMovie(2, 0.5);
  const fs::path file = folder / "short.gif";
  auto written = exportGIF(file);
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeGIF(file);
  ASSERT_TRUE(probed);
  ASSERT_FALSE(probed->frames.empty());
  // Slots past the file's end have no picture; the last frame stays up for them.
  EXPECT_LT(probed->frames.size(), 20u);
  EXPECT_EQ(probed->totalDelay(), 200);
  const RGB end = gifPixel(*probed, probed->frames.size() - 1, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(testing::near(end, shownColour, 8)) << testing::describe(end);

  // Every clip starts past the end of its file: nothing can be decoded.
  project.timeline = Timeline({VideoClip(UUID::random(), "screen.mov", 0, 10, 1, 1, 0, false)});
  fs::remove(file);
  auto failed = exportGIF(file);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "The recording has no video track.");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

TEST_F(GIFWriterTest, FailuresAndCancellingKeepTheEarlierFileAndLeaveNothingBehind) {
  const fs::path file = folder / "kept.gif";
  std::ofstream(file) << "the earlier export";

  project.timeline = Timeline("screen.mov", 1);  // no such file
  auto missing = exportGIF(file);
  ASSERT_FALSE(missing);
  // A GIF does not look for the file first: the frame source says it cannot read it.
  const auto* reading = missing.error().as<ExportError>();
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->kind(), ExportError::Kind::readerFailed) << missing.error().message();

  project.timeline = Timeline();
  auto empty = exportGIF(file);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message(), "The recording has no video track.");

  useOneMovie(2);
  struct Case {
    const char* name;
    bool beforeStart;
  };
  for (const Case c : {Case{"before the export", true}, Case{"at the first frame", false}}) {
    SCOPED_TRACE(c.name);
    auto e = exporter(gif());
    ASSERT_TRUE(e);
    if (c.beforeStart) e->cancel();
    int reports = 0;
    Exporter* raw = e.get();
    auto cancelled = e->exportTo(file, [&](const ExportProgress&) {
      ++reports;
      raw->cancel();
    });
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message(), "Export cancelled.");
    EXPECT_EQ(reports, c.beforeStart ? 0 : 1);
  }

  EXPECT_EQ(fileContents(file), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

}  // namespace
}  // namespace vx
