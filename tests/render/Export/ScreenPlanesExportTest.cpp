// Frames drawn from the decoder's planes against the same frames drawn from those planes converted
// to BGRA on the CPU beforehand: the export's own frames, through the exporter's render path.
// (ScreenPlanesTest holds that conversion against the frame source's own BGRA pictures.)

#include <gtest/gtest.h>

#include <set>

#include "render/Compose/FrameState.h"
#include "render/Export/FrameDrawer.h"
#include "render/GPU/GLRenderer.h"
#include "tests/render/Export/ExportFixtures.h"
#include "tests/render/GPU/PlanesReference.h"

namespace vx {
namespace {

class ScreenPlanesExportTest : public testing::ExportFixture {};

TEST_F(ScreenPlanesExportTest, FramesDrawnFromPlanesAreTheFramesDrawnFromTheConvertedPicture) {
  constexpr double kSeconds = 1;
  const auto movie = package.assetURL("screen.mov");
  testing::runCommand(
      fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r=30:d={} -c:v libx264 "
                  "-preset ultrafast -pix_fmt yuv420p -colorspace bt709 -color_range tv {} 2>&1",
                  kWidth, kHeight, kSeconds, testing::quoted(movie)));
  ASSERT_TRUE(std::filesystem::exists(movie));
  project.timeline = Timeline("screen.mov", kSeconds);
  project.assetDurations["screen.mov"] = kSeconds;
  project.screen = DemoProject().screen;
  project.background = BackgroundStyle::mesh(
      {{0.9, 0.3, 0.2, 1}, {0.1, 0.3, 0.8, 1}, {0.2, 0.7, 0.4, 1}, {0.8, 0.8, 0.2, 1}}, 3);
  for (int i = 0; i < 60; ++i)
    project.metadata.cursorSamples.mutate().push_back({i / 60.0, {0.3 + 0.3 * i / 60.0, 0.5}});
  ZoomEvent zoom;
  zoom.id = UUID::random();
  zoom.start = 0.1;
  project.zoomEvents.push_back(zoom);

  struct Case {
    const char* name;
    bool blurOverlay;
  };
  for (const Case& c :
       {Case{"sampled as planes", false}, Case{"converted for a blur over the picture", true}}) {
    SCOPED_TRACE(c.name);
    project.overlays.clear();
    if (c.blurOverlay) {
      project.overlays.push_back(Overlay(UUID::random(), OverlayKind::blur({0.1, 0.1, 0.3, 0.3}, 8), 0,
                                         kSeconds, {0.5, 0.5}, 0.05, RGBAColor::white(), std::nullopt,
                                         OverlayAnimation::none, OverlayAnimation::none, 0, false));
    }
    // A renderer of the test's own that reads planes, llvmpipe or not; the exporter draws with it
    // on this thread.
    auto own = GLRenderer::make();
    ASSERT_TRUE(own);
    (*own)->setPrefersPlanes(true);
    auto made = Exporter::make(project, package, std::nullopt, own->get());
    ASSERT_TRUE(made);
    auto& e = *made;
    e->onRenderThread([&] {
      auto sources = e->frames().openSources(true);
      ASSERT_TRUE(sources);
      GLRenderer& renderer = e->renderer();
      FrameDrawer::FrameTarget fromPlanes = e->frames().makeFrameTarget({kWidth, kHeight});
      FrameDrawer::FrameTarget fromPicture = e->frames().makeFrameTarget({kWidth, kHeight});
      auto a = renderer.makeTexture(kWidth, kHeight), b = renderer.makeTexture(kWidth, kHeight);
      ASSERT_TRUE(a && b);
      const double step = 1.0 / 30;
      int worst = 0, planeFrames = 0;
      std::size_t apart = 0, values = 0;
      for (int n = 0; n < 30; ++n) {
        const double t = n * step;
        auto planes = e->frames().screenPicture(*sources, t);
        ASSERT_TRUE(planes);
        if (planes->planes) ++planeFrames;
        ASSERT_TRUE(planes->planes);
        const auto picture = std::make_shared<const PixelBuffer>(testing::convertedOnTheCPU(*planes->planes));
        ASSERT_TRUE(e->frames().renderFrame(*sources, fromPlanes, t, step, *a, *planes));
        ASSERT_TRUE(
            e->frames().renderFrame(*sources, fromPicture, t, step, *b, SourcePicture{nullptr, picture}));
        const auto x = renderer.readPixels(*a), y = renderer.readPixels(*b);
        ASSERT_TRUE(x && y);
        for (std::size_t i = 0; i < x->size(); ++i) {
          const int d = std::abs(int((*x)[i]) - int((*y)[i]));
          worst = std::max(worst, d);
          apart += d > 1;
        }
        values += x->size();
      }
      EXPECT_EQ(planeFrames, 30);
      // The sampler filters bytes in fixed point, the planes' composite in floats: a few steps
      // apart at the most, more than one rarely.
      EXPECT_LE(worst, 3);
      EXPECT_LE(apart * 50, values) << apart << " of " << values;
    });
  }
}

// Many frames of a recording in planes through the whole movie path: each read into the
// renderer's textures while the next is decoded, drawn, read back into pictures the encoder lets
// go of, and written in order (under the address sanitizer, every hand-over of memory checked).
TEST_F(ScreenPlanesExportTest, ALongExportFromPlanesWritesEveryFrameInOrder) {
  constexpr double kSeconds = 6;
  const auto movie = package.assetURL("screen.mov");
  testing::runCommand(
      fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r=30:d={} -c:v libx264 "
                  "-preset ultrafast -pix_fmt yuv420p -colorspace bt709 -color_range tv {} 2>&1",
                  kWidth, kHeight, kSeconds, testing::quoted(movie)));
  ASSERT_TRUE(std::filesystem::exists(movie));
  project.timeline = Timeline("screen.mov", kSeconds);
  project.assetDurations["screen.mov"] = kSeconds;
  // The renderer reads planes wherever it runs, llvmpipe too; an exporter given a renderer draws
  // on the calling thread.
  auto renderer = GLRenderer::make();
  ASSERT_TRUE(renderer);
  (*renderer)->setPrefersPlanes(true);
  auto e = Exporter::make(project, package, std::nullopt, renderer->get());
  ASSERT_TRUE(e);
  EXPECT_TRUE((*e)->frames().readsPlanes());
  const auto out = folder / "long.mp4";
  auto written = (*e)->exportTo(out);
  ASSERT_TRUE(written) << written.error().message();
  const auto probed = testing::probeMovie(out);
  ASSERT_TRUE(probed);
  const auto* video = probed->video();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->packets, 180);
  EXPECT_EQ(video->width, kWidth);
  EXPECT_EQ(video->height, kHeight);
  EXPECT_EQ(video->space, "bt709");
  // testsrc2 moves in every frame: nearly every frame of the movie is a picture of its own, so
  // none was lost to a picture handed out twice.
  const std::string hashes = testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(out) +
                                                 " -f framemd5 - 2>/dev/null");
  std::set<std::string> distinct;
  std::size_t start = 0;
  while (start < hashes.size()) {
    const std::size_t end = hashes.find('\n', start);
    const std::string line = hashes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line[0] != '#') distinct.insert(line.substr(line.rfind(',') + 1));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  EXPECT_GE(distinct.size(), 150u);
}

}  // namespace
}  // namespace vx
