// Movie frames drawn as the encoder's planes by the composite itself, against the same frames
// drawn as BGRA and turned into planes by a pass of their own (the way every movie frame went
// before): the export's own frames through the exporter's render path, for both plane formats and
// both forms of the screen picture; and ProRes movies read back.

#include <gtest/gtest.h>

#include <fstream>

#include "render/Compose/FrameState.h"
#include "render/Export/FrameDrawer.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "tests/render/Export/ExportFixtures.h"
#include "tests/render/Export/PlanarSamples.h"
#include "tests/render/GPU/GPUFixture.h"

namespace vx {
namespace planes_output_export_tests {

constexpr int kW = 320, kH = 180;
constexpr double kSeconds = 1;
constexpr int kFPS = 30;

struct Difference {
  int worst = 0;
  std::size_t differing = 0;
  std::size_t samples = 0;
  double total = 0;

  void add(const PlanarPicture& a, const PlanarPicture& b) {
    ASSERT_EQ(a.format, b.format);
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    for (int i = 0; i < 3; ++i) {
      for (int y = 0; y < a.planeHeight(i); ++y) {
        for (int x = 0; x < a.planeWidth(i); ++x) {
          const int d = std::abs(testing::planarSample(a, i, x, y) - testing::planarSample(b, i, x, y));
          worst = std::max(worst, d);
          differing += d > 0;
          total += d;
          ++samples;
        }
      }
    }
  }
  double mean() const { return samples ? total / static_cast<double>(samples) : 0; }
};

class PlanesOutputExportTest : public testing::ExportFixture {
 protected:
  // A moving test picture under a padded, rounded, shadowed screen over a mesh background, zoomed,
  // with the pointer moving and clicking, a caption and the camera bubble.
  void makeProject() {
    const auto movie = package.assetURL("screen.mov");
    testing::runCommand(
        fmt::format("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=s={}x{}:r={}:d={} -c:v libx264 "
                    "-preset ultrafast -pix_fmt yuv420p -colorspace bt709 -color_range tv {} 2>&1",
                    kW, kH, kFPS, kSeconds, testing::quoted(movie)));
    ASSERT_TRUE(std::filesystem::exists(movie));
    const auto camera = package.assetURL("camera.mov");
    testing::runCommand(fmt::format(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=s=64x64:r=30:d={} -colorspace bt709 -c:v libx264 "
        "-preset ultrafast -pix_fmt yuv420p {} 2>&1",
        kSeconds, testing::quoted(camera)));
    ASSERT_TRUE(std::filesystem::exists(camera));
    project.sourceSize = project.canvas = {kW, kH};
    project.export_.size = {kW, kH};
    project.timeline = Timeline("screen.mov", kSeconds);
    project.assetDurations["screen.mov"] = kSeconds;
    project.screen = DemoProject().screen;
    project.background = BackgroundStyle::mesh(
        {{0.9, 0.3, 0.2, 1}, {0.1, 0.3, 0.8, 1}, {0.2, 0.7, 0.4, 1}, {0.8, 0.8, 0.2, 1}}, 3);
    for (int i = 0; i < 60; ++i)
      project.metadata.cursorSamples.mutate().push_back({i / 60.0, {0.3 + 0.3 * i / 60.0, 0.5}});
    ClickEvent click;
    click.id = UUID::random();
    click.t = 0.4;
    click.position = {0.42, 0.5};
    project.metadata.clicks.mutate().push_back(click);
    ZoomEvent zoom;
    zoom.id = UUID::random();
    zoom.start = 0.1;
    project.zoomEvents.push_back(zoom);
    project.captions.isEnabled = true;
    project.captions.cues.mutate().push_back(CaptionCue(UUID::random(), 0, kSeconds, "Click Export", {}));
    project.cameraAsset = "camera.mov";
    project.assetDurations["camera.mov"] = kSeconds;
    project.camera.isEnabled = true;
  }
};

// Where the composite writes the planes itself, the BGRA picture is drawn only under the passes
// over it: a pixel away from them keeps what was there before the frame.
constexpr int kAwayX = kW * 85 / 100, kAwayY = kH * 20 / 100;
const testing::BGRA kUntouched{255, 0, 255, 255};

TEST_F(PlanesOutputExportTest, FramesTheCompositeWritesAsPlanesAreTheFramesDrawnAndThenTurnedIntoPlanes) {
  makeProject();
  struct Case {
    const char* name;
    bool blurOverlay;
    bool spotlight;
    bool nothingOver;
    // Whether the composite wrote the planes (else the whole picture was drawn and converted).
    bool direct;
  };
  struct Form {
    PlanarPicture::Format format;
    bool screenPlanes;
  };
  const Case cases[] = {
      {"pointer, click, caption and camera over a zoomed picture", false, false, false, true},
      {"a blur over the picture, which the composite reads as BGRA", true, false, false, true},
      {"a spotlight, which dims every pixel", false, true, false, false},
      {"nothing drawn over the picture", false, false, true, true},
  };
  const Form forms[] = {{PlanarPicture::Format::yuv420p8, true},
                        {PlanarPicture::Format::yuv422p10, true},
                        {PlanarPicture::Format::yuv420p8, false}};
  for (const Case& c : cases) {
    DemoProject shown = project;
    if (c.blurOverlay) {
      shown.overlays.push_back(Overlay(UUID::random(), OverlayKind::blur({0.1, 0.1, 0.3, 0.3}, 8), 0,
                                       kSeconds, {0.5, 0.5}, 0.05, RGBAColor::white(), std::nullopt,
                                       OverlayAnimation::none, OverlayAnimation::none, 0, false));
    }
    if (c.spotlight) shown.cursor.style = CursorStyle::spotlight;
    if (c.nothingOver) {
      shown.captions.isEnabled = false;
      shown.camera.isEnabled = false;
      shown.cursor.isVisible = false;
      shown.metadata.clicks.mutate().clear();
    }
    for (const Form& form : forms) {
      SCOPED_TRACE(
          fmt::format("{}; {}; screen as {}", c.name,
                      form.format == PlanarPicture::Format::yuv420p8 ? "4:2:0 8-bit" : "4:2:2 10-bit",
                      form.screenPlanes ? "planes" : "BGRA"));
      auto own = GLRenderer::make();
      ASSERT_TRUE(own);
      GLRenderer& renderer = **own;
      renderer.setPrefersPlanes(form.screenPlanes);
      renderer.setCompositesPlanes(true);
      auto made = Exporter::make(shown, package, std::nullopt, &renderer);
      ASSERT_TRUE(made);
      auto& e = *made;
      auto sources = e->frames().openSources(true);
      ASSERT_TRUE(sources);
      ASSERT_TRUE(sources->camera || c.nothingOver);
      auto planar = PlanarConversion::make(renderer.device(), form.format);
      ASSERT_TRUE(planar) << planar.error().message();
      auto planes = planar->planes(kW, kH);
      ASSERT_TRUE(planes);
      FrameDrawer::FrameTarget direct = e->frames().makeFrameTarget({kW, kH});
      FrameDrawer::FrameTarget converted = e->frames().makeFrameTarget({kW, kH});
      auto a = renderer.makeTexture(kW, kH), b = renderer.makeTexture(kW, kH);
      ASSERT_TRUE(a && b);
      const PixelBuffer marked = testing::solidPicture(kW, kH, kUntouched);
      Difference difference;
      const double step = 1.0 / kFPS;
      for (int n = 0; n < kFPS; n += 4) {
        const double t = n * step;
        auto picture = e->frames().screenPicture(*sources, t);
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->planes != nullptr, form.screenPlanes);
        ASSERT_TRUE(a->upload(marked.bytes));
        auto drawn = e->frames().renderFrame(*sources, direct, t, step, *a, *picture, &*planes);
        ASSERT_TRUE(drawn) << drawn.error().message();
        ASSERT_EQ(*drawn, FrameDrawer::FrameOutcome::drawn);
        auto fromComposite = planar->readPlanes();
        ASSERT_TRUE(fromComposite);
        const auto left = renderer.readPixels(*a);
        ASSERT_TRUE(left);
        EXPECT_EQ(testing::pixelAt(*left, kW, kAwayX, kAwayY) == kUntouched, c.direct) << "at " << t;

        ASSERT_TRUE(e->frames().renderFrame(*sources, converted, t, step, *b, *picture));
        auto fromPicture = planar->convert(*b);
        ASSERT_TRUE(fromPicture);
        difference.add(**fromComposite, **fromPicture);
      }
      // The same arithmetic on the same pixels: apart only where a component lands on a half as
      // it is rounded to a byte, by what one step of each component makes (one 8-bit code; up to
      // four 10-bit codes of luma).
      EXPECT_LE(difference.worst, form.format == PlanarPicture::Format::yuv420p8 ? 1 : 4);
      EXPECT_LE(difference.differing * 1000, difference.samples)
          << difference.differing << " of " << difference.samples;
    }
  }
}

// The composite's planes where the renderer draws the BGRA picture and turns it into planes
// (the path kept for renderers where that is faster) are the very planes of that picture.
TEST_F(PlanesOutputExportTest, ARendererThatConvertsTheWholePictureWritesItsPlanesExactly) {
  makeProject();
  auto own = GLRenderer::make();
  ASSERT_TRUE(own);
  GLRenderer& renderer = **own;
  renderer.setCompositesPlanes(false);
  auto made = Exporter::make(project, package, std::nullopt, &renderer);
  ASSERT_TRUE(made);
  auto& e = *made;
  auto sources = e->frames().openSources(true);
  ASSERT_TRUE(sources);
  for (const auto format : {PlanarPicture::Format::yuv420p8, PlanarPicture::Format::yuv422p10}) {
    auto planar = PlanarConversion::make(renderer.device(), format);
    ASSERT_TRUE(planar);
    auto planes = planar->planes(kW, kH);
    ASSERT_TRUE(planes);
    FrameDrawer::FrameTarget first = e->frames().makeFrameTarget({kW, kH});
    FrameDrawer::FrameTarget second = e->frames().makeFrameTarget({kW, kH});
    auto a = renderer.makeTexture(kW, kH), b = renderer.makeTexture(kW, kH);
    ASSERT_TRUE(a && b);
    const double t = 0.5, step = 1.0 / kFPS;
    auto picture = e->frames().screenPicture(*sources, t);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(e->frames().renderFrame(*sources, first, t, step, *a, *picture, &*planes));
    auto viaRenderer = planar->readPlanes();
    ASSERT_TRUE(viaRenderer);
    ASSERT_TRUE(e->frames().renderFrame(*sources, second, t, step, *b, *picture));
    auto viaPass = planar->convert(*b);
    ASSERT_TRUE(viaPass);
    EXPECT_EQ(**viaRenderer, **viaPass);
    EXPECT_EQ(renderer.readPixels(*a), renderer.readPixels(*b)) << "the whole BGRA frame";
  }
}

// A ProRes export goes through the 4:2:2 10-bit planes: it reads back as 10-bit 4:2:2 with
// BT.709 limited-range tags, every frame at its size, and its frames are the planes of the frames
// drawn (within what the codec loses).
TEST_F(PlanesOutputExportTest, AProResExportReadsBackAsTheTenBitPlanesOfItsFrames) {
  makeProject();
  auto own = GLRenderer::make();
  ASSERT_TRUE(own);
  GLRenderer& renderer = **own;
  ExportSettings settings = project.export_;
  settings.codec = VideoCodecChoice::proRes422;
  settings.container = ExportContainer::mov;
  auto made = Exporter::make(project, package, settings, &renderer);
  ASSERT_TRUE(made);
  const auto file = folder / "prores.mov";
  auto written = (*made)->exportTo(file);
  ASSERT_TRUE(written) << written.error().message();

  const auto probed = testing::probeMovie(file);
  ASSERT_TRUE(probed);
  const auto* video = probed->video();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->codec, "prores");
  EXPECT_EQ(video->width, kW);
  EXPECT_EQ(video->height, kH);
  EXPECT_EQ(video->packets, kFPS * kSeconds);
  EXPECT_EQ(video->primaries, "bt709");
  EXPECT_EQ(video->transfer, "bt709");
  EXPECT_EQ(video->space, "bt709");
  EXPECT_EQ(video->range, "tv");
  EXPECT_EQ(
      testing::runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 " +
                          testing::quoted(file) + " 2>/dev/null"),
      "yuv422p10le\n");

  // Every frame decoded as it is stored, against the planes of the frames drawn again here.
  const std::string raw = testing::runCommand("ffmpeg -nostdin -v error -i " + testing::quoted(file) +
                                              " -f rawvideo -pix_fmt yuv422p10le - 2>/dev/null");
  const std::size_t frameBytes = static_cast<std::size_t>(kW) * kH * 2 * 2;
  ASSERT_EQ(raw.size(), frameBytes * kFPS * kSeconds);
  auto& e = *made;
  auto sources = e->frames().openSources(true);
  ASSERT_TRUE(sources);
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv422p10);
  ASSERT_TRUE(planar);
  FrameDrawer::FrameTarget target = e->frames().makeFrameTarget({kW, kH});
  auto into = renderer.makeTexture(kW, kH);
  ASSERT_TRUE(into);
  Difference difference;
  const double step = 1.0 / kFPS;
  for (int n = 0; n < kFPS * kSeconds; ++n) {
    ASSERT_TRUE(e->frames().renderFrame(*sources, target, n * step, step, *into));
    auto expected = planar->convert(*into);
    ASSERT_TRUE(expected);
    PlanarPicture decoded = PlanarPicture::make(PlanarPicture::Format::yuv422p10, kW, kH);
    std::size_t offset = static_cast<std::size_t>(n) * frameBytes;
    for (auto& plane : decoded.planes) {
      std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(offset), plane.size(), plane.begin());
      offset += plane.size();
    }
    difference.add(decoded, **expected);
  }
  // ProRes 422 loses a step or two on average on a busy picture (more on its sharpest edges);
  // planes swapped, shifted or written at 8 bits, or blocks left undrawn, are tens to hundreds
  // of steps apart.
  EXPECT_LT(difference.mean(), 3.0);
  EXPECT_LT(difference.worst, 256);
}

// A ProRes export cancelled while its frames are being drawn leaves the earlier file as it was.
TEST_F(PlanesOutputExportTest, ACancelledProResExportKeepsTheEarlierFile) {
  makeProject();
  const auto file = folder / "prores.mov";
  std::ofstream(file) << "the earlier export";
  ExportSettings settings = project.export_;
  settings.codec = VideoCodecChoice::proRes422;
  settings.container = ExportContainer::mov;
  auto e = exporter(settings);
  ASSERT_TRUE(e);
  Exporter* running = e.get();
  std::int64_t lastWritten = 0;
  auto cancelled = e->exportTo(file, [&](const ExportProgress& p) {
    lastWritten = p.framesWritten;
    if (p.framesWritten >= 10) running->cancel();
  });
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().message(), "Export cancelled.");
  EXPECT_GE(lastWritten, 10);
  EXPECT_LT(lastWritten, kFPS * kSeconds);
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the earlier export");
  EXPECT_TRUE(testing::hiddenFiles(folder).empty());
}

}  // namespace planes_output_export_tests
}  // namespace vx
