#include "render/Analysis/SceneChangeAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>

#include "tests/support/PictureMovie.h"
#include "tests/support/SyntheticMedia.h"

namespace vx {
// Named: test files are compiled in batches, where anonymous helpers of two files would meet.
namespace scene_change_test {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 10;
// The detector never reports a change below this distance, however still the screen.
constexpr double kDetectorFloor = 0.15;

struct Colour {
  std::uint8_t b, g, r;
};

void fill(PixelBuffer& p, int x, int y, int w, int h, Colour c) {
  for (int yy = std::max(0, y); yy < std::min(p.height, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(p.width, x + w); ++xx) {
      std::uint8_t* px = p.bytes.data() + yy * p.bytesPerRow + xx * 4;
      px[0] = c.b;
      px[1] = c.g;
      px[2] = c.r;
      px[3] = 255;
    }
  }
}

// Lines of "text" (bars of varying length), `count` of them from `top`, the last one `typed` of
// its characters long.
void text(PixelBuffer& p, int left, int top, int count, int lineHeight, Colour ink, int typed = -1) {
  for (int i = 0; i < count; ++i) {
    int chars = 20 + (i * 37) % 45;
    if (i == count - 1 && typed >= 0) chars = typed;
    for (int c = 0; c < chars; ++c) {
      if ((c * 7 + i) % 6 == 0) continue;  // spaces between words
      fill(p, left + c * 7, top + i * lineHeight, 5, lineHeight / 2, ink);
    }
  }
}

// Four applications a demo moves between, each with its own small activity at frame `n`: typing
// (one character every two frames) and the pointer gliding across.
enum class App { editor, browser, terminal, slides };

PixelBuffer screen(App app, int n, bool tooltip = false) {
  PixelBuffer p = PixelBuffer::make(kWidth, kHeight);
  const int typed = (n / 2) % 40;
  switch (app) {
    case App::editor:
      fill(p, 0, 0, kWidth, kHeight, {40, 34, 30});
      fill(p, 0, 0, 120, kHeight, {58, 52, 48});
      text(p, 8, 30, 20, 14, {150, 150, 150});
      text(p, 140, 20, 22, 14, {210, 200, 170}, typed);
      break;
    case App::browser:
      fill(p, 0, 0, kWidth, kHeight, {250, 250, 250});
      fill(p, 0, 0, kWidth, 36, {225, 222, 220});
      fill(p, 60, 50, 520, 110, {200, 120, 40});
      text(p, 60, 180, 12, 14, {40, 40, 40}, typed);
      break;
    case App::terminal:
      fill(p, 0, 0, kWidth, kHeight, {10, 10, 10});
      text(p, 10, 10, 24, 14, {60, 220, 60}, typed);
      break;
    case App::slides:
      fill(p, 0, 0, kWidth, kHeight, {60, 140, 230});
      fill(p, 80, 60, 480, 60, {255, 255, 255});
      text(p, 100, 170, 5, 22, {255, 240, 230});
      break;
  }
  if (tooltip) fill(p, 300, 200, 90, 24, {180, 240, 250});
  const int px = (n * 9) % (kWidth - 12), py = 80 + (n * 5) % 200;
  fill(p, px, py, 10, 16, {255, 255, 255});
  fill(p, px + 2, py + 2, 6, 12, {0, 0, 0});
  return p;
}

class SceneChangeAnalyzerTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = testing::makeTestFolder("scene-changes"); }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path movie(const std::string& name, double seconds, const testing::FrameDrawer& draw) {
    const fs::path path = folder_ / name;
    const int frames = static_cast<int>(seconds * kFps);
    EXPECT_TRUE(testing::writePictureMovie(path, {kWidth, kHeight, kFps, frames, kFps}, draw));
    return path;
  }

  // Editor, browser, terminal and slides, four seconds each, the pointer and the typing going on.
  fs::path cutMovie() {
    return movie("cuts.mov", 16, [](int n) { return screen(static_cast<App>(n / (4 * kFps)), n); });
  }

  fs::path folder_;
};

TEST_F(SceneChangeAnalyzerTest, FindsTheCutsBetweenApplications) {
  const fs::path path = cutMovie();
  std::vector<double> progress;
  auto found = SceneChangeAnalyzer::changes(path, 0.5, [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (std::vector<double>{4.0, 8.0, 12.0}));
  ASSERT_EQ(progress.size(), 33u);
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(SceneChangeAnalyzerTest, CutsClearTheDetectorsFloorAndActivityStaysWellBelowIt) {
  auto measured = SceneChangeAnalyzer::distances(cutMovie(), 0.5);
  ASSERT_TRUE(measured.has_value());
  // Pictures at i × 0.5 s, the first without a predecessor.
  ASSERT_EQ(measured->times.size(), 32u);
  for (std::size_t i = 0; i < measured->times.size(); ++i)
    EXPECT_EQ(measured->times[i], static_cast<double>(i) * 0.5);
  EXPECT_EQ(measured->distances[0], 0);
  for (std::size_t i = 1; i < measured->times.size(); ++i) {
    const bool cut = i % 8 == 0;
    if (cut) {
      EXPECT_GT(measured->distances[i], 2 * kDetectorFloor) << measured->times[i];
    } else {
      EXPECT_LT(measured->distances[i], kDetectorFloor / 2) << measured->times[i];
    }
  }
}

TEST_F(SceneChangeAnalyzerTest, SmallInterfaceChangesAreNoSceneChanges) {
  // Typing, the pointer moving and a tooltip coming and going every 1.5 s, in one application.
  const fs::path path =
      movie("activity.mov", 16, [](int n) { return screen(App::editor, n, (n / 15) % 2 == 1); });
  auto found = SceneChangeAnalyzer::changes(path, 0.5);
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty()) << found->front();
}

TEST_F(SceneChangeAnalyzerTest, AMovieOfThreeIntervalsOrLessIsNotAnalysed) {
  const fs::path path =
      movie("short.mov", 1.5, [](int n) { return screen(n < 8 ? App::editor : App::slides, n); });
  int calls = 0;
  auto found = SceneChangeAnalyzer::changes(path, 0.5, [&](double) { ++calls; });
  ASSERT_TRUE(found.has_value());
  EXPECT_TRUE(found->empty());
  EXPECT_EQ(calls, 0);
}

TEST_F(SceneChangeAnalyzerTest, FailsForAMissingMovieABadIntervalAndCancellation) {
  EXPECT_EQ(SceneChangeAnalyzer::changes(folder_ / "missing.mov", 0.5).error(),
            AnalysisError::movieUnreadable);
  const fs::path path = movie("brief.mov", 3, [](int n) { return screen(App::terminal, n); });
  EXPECT_EQ(SceneChangeAnalyzer::changes(path, 0).error(), AnalysisError::invalidInterval);
  std::stop_source stop;
  stop.request_stop();
  EXPECT_EQ(SceneChangeAnalyzer::changes(path, 0.5, {}, stop.get_token()).error(), AnalysisError::cancelled);
}

}  // namespace scene_change_test
}  // namespace vx
