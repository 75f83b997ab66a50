// The warm-up of a document the preview has drawn: the places it draws are those whose paths no
// earlier place took, and on llvmpipe it draws them once a lane has drawn the document, showing
// and counting nothing of them; the same document handed in again is not drawn again.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/Preview/PreviewRenderThread.h"
#include "app/Preview/PreviewWarmUp.h"
#include "core/Project/DemoProject.h"
#include "render/Compose/FrameComposer.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::preview_warm_up_tests {

Overlay overlayOf(OverlayKind kind, double start, double duration) {
  Overlay o;
  o.id = UUID::random();
  o.kind = std::move(kind);
  o.start = start;
  o.duration = duration;
  o.position = {0.5, 0.5};
  return o;
}

// A flat 64×36 document of ten seconds with a blur over 4–6 s and a mask over 7–8 s.
PreviewWarmUp::Document coveredDocument() {
  DemoProject p;
  p.sourceSize = {64, 36};
  p.timeline = Timeline("recording.mov", 10);
  p.assetDurations = {{"recording.mov", 10}};
  p.metadata.duration = 10;
  p.export_.size = {64, 36};
  p.screen = ScreenStyle::flat();
  p.export_.fit = ContentFit::fill;
  p.overlays.push_back(overlayOf(OverlayKind::blur({0.1, 0.1, 0.3, 0.3}, 4), 4, 2));
  p.overlays.push_back(overlayOf(OverlayKind::mask({0.5, 0.5, 0.3, 0.3}), 7, 1));
  PreviewWarmUp::Document d;
  d.project = std::make_shared<const DemoProject>(std::move(p));
  d.canvas = {64, 36};
  d.frame = PreviewFrameLoader::Frame{0.5, 0.5, testing::greyFrame(64, 36, 90), {}, {}, true};
  return d;
}

TEST(PreviewWarmUp, ADocumentsPlacesAreTheFirstOfEachPathsAndLeaveThoseSeen) {
  const PreviewWarmUp::Document document = coveredDocument();
  const FrameComposer composer(*document.project, document.canvas, document.project->export_.fit);
  const auto places = PreviewWarmUp::newPaths(document, composer, {});
  ASSERT_EQ(places.size(), 3u);
  EXPECT_LT(places[0].at, 4);
  EXPECT_GE(places[1].at, 4);
  EXPECT_LT(places[1].at, 6);
  EXPECT_GE(places[2].at, 7);
  EXPECT_LT(places[2].at, 8);
  EXPECT_NE(places[0].paths, places[1].paths);
  EXPECT_NE(places[1].paths, places[2].paths);

  const std::set<std::string> seen{places[0].paths, places[2].paths};
  const auto left = PreviewWarmUp::newPaths(document, composer, seen);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].paths, places[1].paths);
  EXPECT_EQ(PreviewWarmUp::newPaths(document, composer, {}, 1).size(), 1u);
}

TEST(PreviewWarmUp, ALaneWarmedUpHandsItsDocumentOnAndNothingOfTheWarmUpShows) {
  const PreviewWarmUp::Document document = coveredDocument();
  std::atomic<int> called = 0;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.onImage = [&](std::uint64_t) { ++called; };
  PreviewRenderThread thread(std::move(callbacks), PreviewRenderThread::kLanes, true);
  const FrameComposer composer(*document.project, document.canvas, document.project->export_.fit);
  const auto job = [&](int grey) {
    PreviewRenderThread::Job j;
    j.project = document.project;
    j.canvas = document.canvas;
    j.state = composer.state(0.5, 1.0 / 60);
    j.frame = PreviewFrameLoader::Frame{0.5, 0.5, testing::greyFrame(64, 36, grey), {}, {}, true};
    return j;
  };
  const auto shownGrey = [&] {
    int shown = -1;
    thread.images().withFront([&](const PixelBuffer& p) { shown = p.bytes[(18 * 64 + 32) * 4]; });
    return shown;
  };
  ASSERT_NE(thread.documentWarmUp(), nullptr);
  thread.submit(job(120));
  thread.waitUntilIdle();
  thread.documentWarmUp()->waitUntilIdle();
  EXPECT_EQ(thread.documentWarmUp()->drawn(), 3u);
  EXPECT_EQ(shownGrey(), 120);
  EXPECT_EQ(thread.rendered(), 1u);
  EXPECT_EQ(thread.stepTimes().jobs, 1u);
  EXPECT_EQ(called, 1);

  // The same document again (a scrub's next picture) is not warmed up again.
  thread.submit(job(60));
  thread.waitUntilIdle();
  thread.documentWarmUp()->waitUntilIdle();
  EXPECT_EQ(thread.documentWarmUp()->drawn(), 3u);
  EXPECT_EQ(shownGrey(), 60);
  EXPECT_EQ(called, 2);
}

TEST(PreviewWarmUp, LanesNotWarmedUpHaveNone) {
  PreviewRenderThread thread({}, 1);
  EXPECT_EQ(thread.documentWarmUp(), nullptr);
}

}  // namespace vx::preview_warm_up_tests
