// The preview pane and the canvas editors as people see them: the privacy sample recording, Auto
// Polished, rendered on llvmpipe through the real render thread, in the pane with its toolbar and
// transport bar; its error state; and the crop, privacy, camera and loupe editors on the picture.
// Each asserts its view state; with VEXMARA_SHOTS_DIR set, each is written as a picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <mutex>

#include "app/DesignSystem/EmptyStateView.h"
#include "app/Preview/CanvasOverlay.h"
#include "app/Preview/GLPreviewView.h"
#include "app/Preview/PreviewController.h"
#include "app/Preview/PreviewPane.h"
#include "app/Preview/PreviewToolbar.h"
#include "app/Preview/TransportBar.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/DirectorSettings.h"
#include "render/Source/PreviewFrameLoader.h"
#include "support/ManualPreviewTimers.h"
#include "support/RedactionFixture.h"
#include "support/ScratchFolder.h"
#include "tests/support/AppModelFixture.h"
#include "tests/support/GeneratedMovies.h"
#include "tests/support/Screenshots.h"

namespace vx::preview_screenshot_tests {

namespace fs = std::filesystem;

// The privacy sample movie, written once per test process.
const fs::path& sampleMovie() {
  static std::once_flag once;
  static fs::path movie;
  std::call_once(once, [] {
    // Removed when the test program ends.
    static const testing::ScratchFolder scratch("preview-sample-movie");
    const fs::path& folder = scratch.path();
    movie = folder / "recording.mov";
    const RedactionFixture sample;
    EXPECT_TRUE(sample.writeMovie(movie, 10));
  });
  return movie;
}

class PreviewScreenshots : public testing::AppModelFixture {
 protected:
  ManualPreviewTimers timers{clock};
  std::unique_ptr<PreviewController> controller;
  std::unique_ptr<PreviewPane> pane;
  Subscription follow;
  EditorTool tool = EditorTool::background;
  RedactionFixture sample;

  void TearDown() override {
    pane.reset();
    follow.reset();
    controller.reset();
    main.runPending();
  }

  // The sample recording in a kept package, opened in the model; without the movie when asked.
  fs::path openSample(bool withMovie = true, const std::function<void(DemoProject&)>& change = {}) {
    makeModel();
    const fs::path url = root / "Projects" / "Billing settings walkthrough.recproj";
    const ProjectPackage package{url};
    EXPECT_TRUE(package.createDirectories());
    DemoProject project = sample.project("recording.mov");
    project.name = "Billing settings walkthrough";
    if (change) change(project);
    EXPECT_TRUE(package.save(project));
    if (withMovie)
      fs::copy_file(sampleMovie(), package.assetURL("recording.mov"), fs::copy_options::overwrite_existing);
    open(url);
    return url;
  }

  void makePane(QSize size = {1100, 680}) {
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    controller = std::make_unique<PreviewController>(std::move(services));
    bool loaded = false;
    controller->load(*model->document().project.get(), *model->document().package.get(),
                     [&] { loaded = true; });
    ASSERT_TRUE(pump([&] { return loaded; }));
    follow = model->document().project.subscribe([this](const std::optional<DemoProject>& p) {
      if (p) controller->update(*p);
    });
    pane = std::make_unique<PreviewPane>(*model, *controller, tool, [this](EditorTool t) {
      tool = t;
      pane->setTool(t);
    });
    pane->resize(size);
    pane->show();
    QApplication::processEvents();
  }

  // Draws until the newest picture answers the frame at the playhead, exactly.
  void drawUntilSettled() {
    ASSERT_TRUE(pump([&] {
      QApplication::processEvents();
      controller->draw();
      controller->waitForRenderThread();
      const auto& loader = controller->loader();
      if (!loader) return false;
      const auto frame = loader->latestFrame();
      return frame && frame->isExact && std::abs(frame->time - controller->time()) < 1e-6 &&
             controller->imageSerial() > 0;
    }));
    // One more draw and paint of the answered frame.
    controller->draw();
    controller->waitForRenderThread();
    main.runPending();
    QApplication::processEvents();
  }
};

TEST_F(PreviewScreenshots, ThePaneShowsAnAutoPolishedRecordingWithItsToolbarAndTransportBar) {
  openSample();
  model->runAutoPolish(DirectorSettings{});
  makePane();
  controller->seek(6.0);
  drawUntilSettled();
  EXPECT_FALSE(pane->errorView());
  EXPECT_TRUE(pane->toolbar()->isVisibleTo(pane.get()));
  EXPECT_EQ(pane->toolbar()->items().size(), 3u);
  const QRectF box = pane->canvasBox();
  EXPECT_GT(box.width(), 900);
  // The proxy follows the box at the screen's pixel ratio (1 on the offscreen platform), never
  // under 1280 or over the export.
  const double ratio =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 2;
  EXPECT_EQ(controller->proxyLongEdge(),
            std::min<std::int64_t>(1440, std::max<std::int64_t>(1280, std::lround(box.width() * ratio))));
  EXPECT_EQ(pane->transportBar()->timeLabel()->text(), "0:06.00");
  EXPECT_EQ(pane->transportBar()->durationLabel()->text(), "/ 0:10");
  EXPECT_EQ(pane->transportBar()->formatLabel()->text(), "1440 × 900 · 30 fps");
  EXPECT_EQ(pane->transportBar()->state().playAccessible, "Play");
  // The rendered picture: the sample's light settings page inside the background, nothing of it
  // left in the clear colour.
  ASSERT_TRUE(controller->withNewestImage([&](const PixelBuffer& picture) {
    auto at = [&](double x, double y) {
      return picture.bytes.data() + static_cast<std::size_t>(y * picture.height) * picture.bytesPerRow +
             static_cast<std::size_t>(x * picture.width) * 4;
    };
    const std::uint8_t* page = at(0.3, 0.45);
    EXPECT_GT(page[0], 200);
    EXPECT_GT(page[1], 200);
    EXPECT_GT(page[2], 200);
    std::size_t clear = 0;
    for (int y = 0; y < picture.height; y += 4)
      for (int x = 0; x < picture.width; x += 4) {
        const std::uint8_t* p =
            picture.bytes.data() + static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4;
        clear += p[0] == 14 && p[1] == 11 && p[2] == 10;
      }
    EXPECT_EQ(clear, 0u);
  }));
  testing::writeShot(*pane, pane->size(), "preview-pane");

  // Playing hides the toolbar; pausing from the bar shows it again and tells the model.
  pane->transportBar()->togglePlayback();
  EXPECT_TRUE(model->document().isPlaying.get());
  EXPECT_FALSE(pane->toolbar()->isVisibleTo(pane.get()));
  pane->transportBar()->togglePlayback();
  EXPECT_FALSE(model->document().isPlaying.get());
  EXPECT_TRUE(pane->toolbar()->isVisibleTo(pane.get()));
}

TEST_F(PreviewScreenshots, AfterAnAspectChangeTheOldPictureIsLetterboxedUntilTheNewOneFillsTheBox) {
  openSample();
  makePane();
  controller->seek(3.0);
  drawUntilSettled();
  auto* view = pane->findChild<GLPreviewView*>();
  ASSERT_NE(view, nullptr);
  // 9:16 chosen: the box turns portrait at once, while the newest picture is still the wide one.
  model->document().edit("Aspect", [](DemoProject& p) { p.export_.size = {1080, 1920}; });
  QApplication::processEvents();
  ASSERT_LT(view->width(), view->height());
  bool wide = false;
  ASSERT_TRUE(controller->withNewestImage([&](const PixelBuffer& p) { wide = p.width > p.height; }));
  ASSERT_TRUE(wide) << "no new picture drawn yet";
  const QImage shown = view->grab().toImage();
  const double* c = PreviewController::kClearColour;
  const QColor clear =
      QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
  const auto isClear = [&](int x, int y) {
    const QColor at = shown.pixelColor(x, y);
    return std::abs(at.red() - clear.red()) <= 2 && std::abs(at.green() - clear.green()) <= 2 &&
           std::abs(at.blue() - clear.blue()) <= 2;
  };
  const int w = shown.width(), h = shown.height();
  // Above and below the wide picture: the clear colour, not the picture stretched to the box.
  EXPECT_TRUE(isClear(w / 2, h / 10));
  EXPECT_TRUE(isClear(w / 2, h - h / 10));
  EXPECT_FALSE(isClear(w / 2, h / 2)) << "the picture itself, in the middle at its own shape";
  testing::writeShot(*pane, pane->size(), "preview-aspect-change-drawing");

  // Once drawn, the portrait canvas fills its box: its background from top to bottom, the screen inside.
  ASSERT_TRUE(pump([&] {
    controller->draw();
    controller->waitForRenderThread();
    main.runPending();
    QApplication::processEvents();
    bool portrait = false;
    controller->withNewestImage([&](const PixelBuffer& p) { portrait = p.width < p.height; });
    return portrait;
  }));
  drawUntilSettled();
  const QImage drawn = view->grab().toImage();
  const int dw = drawn.width(), dh = drawn.height();
  const auto isClearIn = [&](const QImage& image, int x, int y) {
    const QColor at = image.pixelColor(x, y);
    return std::abs(at.red() - clear.red()) <= 2 && std::abs(at.green() - clear.green()) <= 2 &&
           std::abs(at.blue() - clear.blue()) <= 2;
  };
  for (const double y : {0.03, 0.1, 0.5, 0.9, 0.97})
    EXPECT_FALSE(isClearIn(drawn, dw / 2, static_cast<int>(dh * y))) << "at " << y << " of the height";
  testing::writeShot(*pane, pane->size(), "preview-aspect-change");
}

TEST_F(PreviewScreenshots, AMissingRecordingShowsTheErrorState) {
  openSample(false);
  makePane();
  ASSERT_TRUE(pane->errorView());
  EXPECT_EQ(pane->errorView()->titleLabel()->text(), "Can't play this project");
  EXPECT_EQ(pane->errorView()->messageLabel()->text(), "The recording file is missing from this project.");
  EXPECT_FALSE(pane->toolbar()->isVisible());
  EXPECT_FALSE(pane->previewView()->isVisible());
  EXPECT_FALSE(pane->overlay()->isVisible());
  EXPECT_TRUE(pane->transportBar()->isVisible());
  testing::writeShot(*pane, pane->size(), "preview-pane-error");
}

TEST_F(PreviewScreenshots, TheCropEditorCoversTheWholeSource) {
  openSample(true, [](DemoProject& p) { p.sourceCrop = NormalizedRect{0.05, 0.08, 0.7, 0.75}; });
  makePane();
  controller->seek(3.0);
  pane->toolbar()->toggleCrop();
  EXPECT_EQ(tool, EditorTool::background);
  EXPECT_TRUE(controller->editingCrop());
  EXPECT_TRUE(pane->toolbar()->items().back().isOn);
  int shownButtons = 0;
  for (QToolButton* button : pane->toolbar()->findChildren<QToolButton*>())
    shownButtons += !button->isHidden();
  EXPECT_EQ(shownButtons, 3);
  drawUntilSettled();
  const OverlayPiece* crop = pane->overlay()->pieceValue("crop");
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->kind, OverlayPiece::Kind::rectEditor);
  testing::writeShot(*pane, pane->size(), "canvas-crop");
}

TEST_F(PreviewScreenshots, ThePrivacyToolShowsOutlinesASelectedRegionAndItsBadge) {
  // As a person would have it after a scan and two regions of their own: a cover on each secret
  // shown at 6 s, the members' rows blurred (the selected region) and the commit id masked.
  constexpr double kAt = 6.0;
  UUID selected, other;
  std::size_t covers = 0;
  openSample(true, [&](DemoProject& p) {
    Overlay blur;
    blur.id = selected = UUID::random();
    blur.kind = OverlayKind::blur({40.0 / 1440, 200.0 / 900, 560.0 / 1440, 90.0 / 900}, 12);
    blur.start = 0;
    blur.duration = 10;
    Overlay mask;
    mask.id = other = UUID::random();
    mask.kind = OverlayKind::mask({50.0 / 1440, 592.0 / 900, 560.0 / 1440, 32.0 / 900});
    mask.start = 0;
    mask.duration = 10;
    p.overlays = {blur, mask};
    for (const RedactionFixture::Item& item : sample.items) {
      if (item.name.find("email") != std::string::npos) continue;  // under the blur
      const auto rect = sample.normalizedSecretRect(item, kAt);
      if (!rect) continue;
      RedactionTrack track;
      track.id = UUID::random();
      track.kind =
          item.name.find("password") != std::string::npos ? SensitiveKind::secret : SensitiveKind::apiKey;
      track.label = item.name;
      track.start = 0;
      track.end = 10;
      // The room the scan leaves around a text: 40 % of its height above and below, two pixels
      // beside it, short of the characters before it.
      const double room = rect->height * 0.4;
      const double beside = 2.0 / 1440;
      track.keyframes = {RedactionKeyframe{
          0, {rect->x - beside, rect->y - room, rect->width + 2 * beside, rect->height + 2 * room}}};
      p.redactions.push_back(track);
    }
    covers = p.redactions.size();
  });
  EXPECT_EQ(covers, 4u) << "the form's key, the typed password and the terminal's key and password";
  model->document().selection.set(EditorSelection::overlay(selected));
  tool = EditorTool::privacy;
  makePane();
  controller->seek(kAt);
  drawUntilSettled();
  const auto& pieces = pane->overlay()->currentLayout().pieces;
  int outlines = 0, editors = 0, badges = 0;
  for (const OverlayPiece& p : pieces) {
    outlines += p.kind == OverlayPiece::Kind::outline;
    editors += p.kind == OverlayPiece::Kind::rectEditor;
    badges += p.kind == OverlayPiece::Kind::deleteBadge;
  }
  EXPECT_EQ(outlines, static_cast<int>(covers) + 1);  // the mask and the covers
  EXPECT_EQ(editors, 1);
  EXPECT_EQ(badges, 1);
  EXPECT_EQ(pane->overlay()->pieceValue("region:" + other.uuidString())->label, "Mask");
  testing::writeShot(*pane, pane->size(), "canvas-privacy");
}

TEST_F(PreviewScreenshots, TheCameraToolEditsTheBubble) {
  openSample(true, [](DemoProject& p) {
    p.cameraAsset = "camera.mov";
    p.assetDurations["camera.mov"] = 10;
    p.camera.isEnabled = true;
  });
  testing::CountingMovie camera;
  camera.width = 320;
  camera.height = 240;
  camera.seconds = 10;
  ASSERT_TRUE(testing::makeCountingMovie(model->document().package.get()->assetURL("camera.mov"), camera));
  tool = EditorTool::camera;
  makePane();
  controller->seek(6.0);
  drawUntilSettled();
  const OverlayPiece* bubble = pane->overlay()->pieceValue("camera");
  ASSERT_TRUE(bubble);
  EXPECT_TRUE(bubble->keepsAspect);
  EXPECT_EQ(bubble->tint, OverlayTint::trackVoice);
  EXPECT_EQ(pane->toolbar()->items().size(), 4u);  // the camera layout menu joins
  testing::writeShot(*pane, pane->size(), "canvas-camera");

  // Dragging the bubble is one undo step and moves it.
  const std::size_t before = model->document().undoStack.get().size();
  CanvasOverlay& overlay = *pane->overlay();
  const QPointF from(bubble->geometry.x + bubble->geometry.width / 2,
                     bubble->geometry.y + bubble->geometry.height / 2);
  auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, overlay.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&overlay, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) send(QEvent::MouseMove, from - QPointF(60 * i, 30 * i), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from - QPointF(240, 120), Qt::NoButton);
  EXPECT_EQ(model->document().undoStack.get().size(), before + 1);
  ASSERT_TRUE(model->document().project.get()->camera.position);
}

TEST_F(PreviewScreenshots, ASelectedLoupeShowsItsRingAndHandle) {
  UUID loupeID;
  openSample(true, [&](DemoProject& p) {
    ZoomEvent loupe;
    loupe.id = loupeID = UUID::random();
    loupe.start = 4;
    loupe.duration = 4;
    loupe.style = ZoomStyle::loupe;
    loupe.center = {0.4, 0.35};
    p.zoomEvents = {loupe};
  });
  model->document().selection.set(EditorSelection::zoom(loupeID));
  tool = EditorTool::zoom;
  makePane();
  controller->seek(6.0);
  drawUntilSettled();
  ASSERT_TRUE(pane->overlay()->pieceValue("loupe-ring"));
  ASSERT_TRUE(pane->overlay()->pieceValue("loupe:" + loupeID.uuidString()));
  EXPECT_EQ(pane->overlay()->pieceValue("loupe-ring")->tint, OverlayTint::trackLoupe);
  testing::writeShot(*pane, pane->size(), "canvas-loupe");
}

}  // namespace vx::preview_screenshot_tests
