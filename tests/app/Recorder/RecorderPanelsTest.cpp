// The countdown, outline and camera bubble: their placement rules as tables, the bubble's
// gestures, and the camera preview on fake V4L2 devices and the test-pattern camera.

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QImage>
#include <QTest>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "app/Recorder/CameraBubble.h"
#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubbleState.h"
#include "app/Recorder/CameraPicture.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/CountdownPanel.h"
#include "app/Recorder/CountdownView.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/RecordingPanelsState.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/camera/v4l2/V4L2Camera.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/FakeV4L2Device.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace recorder_panels_tests {

using Clock = std::chrono::steady_clock;
// Long enough for a busy machine to run the camera's and the queue's threads.
constexpr auto kPatience = std::chrono::seconds(30);

bool eventually(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

ScreenInfo screen(std::uint32_t id, RectF cg, double primaryHeight) {
  return {id, "screen", Coordinates::flipped(cg, primaryHeight), cg, 1};
}

TEST(RecordingPanelRules, CountdownScreenAndOutlineFrame) {
  const auto a = screen(1, {0, 0, 1000, 800}, 800), b = screen(2, {1000, 0, 1000, 800}, 800);
  const std::vector<ScreenInfo> screens{a, b};
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::display(2), screens), b);
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::area(2, {}), screens), b);
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::display(3), screens), std::nullopt);
  // A window across both screens counts on the one holding its centre; one centred off every
  // screen, on the first.
  const PickableWindow across{1, "t", "o", 0, {900, 100, 400, 300}};
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::window(across), screens), b);
  const PickableWindow away{1, "t", "o", 0, {3000, 3000, 400, 300}};
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::window(away), screens), a);
  EXPECT_EQ(RecordingPanels::countdownScreen(Selection::window(away), {}), std::nullopt);

  EXPECT_EQ(RecordingPanels::outlineFrame({100, 50, 400, 300}, screen(1, {0, 0, 1920, 1080}, 1080)),
            (RectF{96, 726, 408, 308}));
  EXPECT_EQ(RecordingPanels::countdownNumber(CaptureState::countdown(3)), 3);
  EXPECT_EQ(RecordingPanels::countdownNumber(CaptureState::recording()), std::nullopt);
}

TEST(CameraBubbleRules, SidesShapesAndTexts) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<double> stored;
    double side;
  };
  for (const Case c : {Case{std::nullopt, 180}, Case{50, 96}, Case{500, 420}, Case{nan, 180}, Case{inf, 180},
                       Case{-inf, 180}, Case{200, 200}}) {
    EXPECT_EQ(CameraBubbleRules::initialSide(c.stored), c.side) << c.stored.value_or(-1);
  }
  EXPECT_EQ(CameraBubbleRules::clampSide(50), 96);
  EXPECT_EQ(CameraBubbleRules::clampSide(500), 420);
  EXPECT_EQ(CameraBubbleRules::width(180, CameraShape::wide), 320);
  EXPECT_EQ(CameraBubbleRules::width(180, CameraShape::circle), 180);
  EXPECT_EQ(CameraBubbleRules::controlsInset(129), 4);
  EXPECT_EQ(CameraBubbleRules::controlsInset(130), 8);
  EXPECT_EQ(CameraBubbleRules::cornerRadius(CameraShape::circle, 180), 90);
  EXPECT_DOUBLE_EQ(CameraBubbleRules::cornerRadius(CameraShape::roundedSquare, 100), 18);

  CameraShape shape = CameraShape::circle;
  std::vector<CameraShape> presses;
  for (int i = 0; i < 4; ++i) presses.push_back(shape = CameraBubbleRules::nextShape(shape));
  EXPECT_EQ(presses, (std::vector{CameraShape::roundedSquare, CameraShape::square, CameraShape::wide,
                                  CameraShape::circle}));
  EXPECT_EQ(CameraBubbleRules::nextShape(CameraShape::full), CameraShape::roundedSquare);
  EXPECT_EQ(CameraBubbleRules::shapeTooltip(CameraShape::wide), "Shape: Wide (whole picture)");
  EXPECT_EQ(CameraBubbleRules::sceneGlyph(SceneLayout::screenOnly), "rectangle");
  EXPECT_EQ(CameraBubbleRules::sceneTooltip(SceneLayout::screenOnly), "Layout in the recording: Screen only");
  EXPECT_EQ(CameraBubbleRules::menuScenes(),
            (std::vector{SceneLayout::overlay, SceneLayout::split, SceneLayout::cameraOnly}));
}

TEST(CameraBubbleRules, ResizeMoveAndStoredSetups) {
  // Global points, y upward: "down" lowers y.
  struct Resize {
    double dx, dy;
    double side;
  };
  for (const Resize r : {Resize{50, 20, 230}, Resize{10, -30, 210}, Resize{-30, 10, 170}}) {
    EXPECT_EQ(CameraBubbleRules::resizedSide(180, {500, 500}, {500 + r.dx, 500 + r.dy}), r.side)
        << r.dx << "," << r.dy;
  }
  const RectF s{0, 0, 1920, 1080};
  EXPECT_EQ(CameraBubbleRules::movedOrigin({100, 100}, {5000, 0}, {180, 180}, s), (PointF{1880, 100}));
  EXPECT_EQ(CameraBubbleRules::movedOrigin({100, 100}, {0, 5000}, {180, 180}, s), (PointF{100, 1040}));
  EXPECT_EQ(CameraBubbleRules::movedOrigin({100, 100}, {0, -5000}, {180, 180}, s), (PointF{100, -140}));
  EXPECT_EQ(CameraBubbleRules::movedOrigin({100, 100}, {-5000, 3}, {180, 180}, std::nullopt),
            (PointF{-4900, 103}));
  // The top-left corner stays: the top edge is maxY.
  EXPECT_EQ(CameraBubbleRules::resizedFrame({100, 100, 180, 180}, 96, CameraShape::circle),
            (RectF{100, 184, 96, 96}));
  EXPECT_EQ(CameraBubbleRules::resizedFrame({100, 100, 180, 180}, 180, CameraShape::wide),
            (RectF{100, 100, 320, 180}));
  EXPECT_EQ(CameraBubbleRules::startOrigin({0, 40, 1920, 1040}), (PointF{32, 72}));

  const auto hidden = CameraBubbleRules::setupWithoutBubble(180, CameraShape::circle, SceneLayout::overlay,
                                                            RectF{0, 0, 2560, 1440}, std::nullopt);
  EXPECT_DOUBLE_EQ(hidden.size, 0.125);
  EXPECT_EQ(hidden.placement, CameraPlacement::bottomLeft);
  CameraSetup before(0.2, CameraShape::square, CameraPlacement::topRight, SceneLayout::split);
  EXPECT_EQ(CameraBubbleRules::setupWithoutBubble(420, CameraShape::circle, SceneLayout::overlay,
                                                  std::nullopt, before),
            CameraSetup(0.45, CameraShape::circle, CameraPlacement::topRight, SceneLayout::overlay));
  // A bubble near the screen's top-right corner (y upward) is stored as top right.
  const auto onScreen =
      CameraBubbleRules::setupOnScreen({1700, 860, 180, 180}, s, CameraShape::circle, SceneLayout::overlay);
  EXPECT_EQ(onScreen.placement, CameraPlacement::topRight);
  EXPECT_DOUBLE_EQ(onScreen.size, 180.0 / 1080);
}

TEST(CameraBubbleModelTest, StartsFromTheSettingsAndTellsOnlyOfChanges) {
  RecordSettings settings;
  settings.cameraBubbleSide = 1000;
  settings.cameraSetup = CameraSetup(0.2, CameraShape::wide, CameraPlacement::topLeft, SceneLayout::split);
  CameraBubbleModel model(settings);
  EXPECT_EQ(model.side(), 420);
  EXPECT_EQ(model.shape(), CameraShape::wide);
  EXPECT_EQ(model.scene(), SceneLayout::split);
  int changes = 0;
  QObject::connect(&model, &CameraBubbleModel::changed, [&] { ++changes; });
  model.setScene(SceneLayout::split);
  model.setSide(420);
  EXPECT_EQ(changes, 0);
  model.setScene(SceneLayout::cameraOnly);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(CameraBubbleModel(RecordSettings{}).shape(), CameraShape::circle);
  EXPECT_EQ(CameraBubbleModel(RecordSettings{}).scene(), SceneLayout::overlay);
}

TEST(CameraPictureTest, MirrorsAndFillsCroppingTheLongerSide) {
  // Four columns: red, green, blue, white; the 2 × 2 output keeps the middle two, mirrored.
  PixelBuffer source = PixelBuffer::make(4, 2);
  const std::uint8_t colours[4][4] = {
      {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      std::copy(colours[x], colours[x] + 4, &source.bytes[static_cast<std::size_t>(y * 16 + x * 4)]);
  const PixelBuffer out = CameraPicture::mirroredFill(source, 2, 2);
  ASSERT_TRUE(out.isValid());
  EXPECT_EQ(std::vector<std::uint8_t>(out.bytes.begin(), out.bytes.begin() + 8),
            (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));  // blue, then green
  EXPECT_FALSE(CameraPicture::mirroredFill(PixelBuffer{}, 2, 2).isValid());
  EXPECT_FALSE(CameraPicture::mirroredFill(source, 0, 2).isValid());
}

// Two fake V4L2 cameras in two folders behind one device list.
class TwoFakeCameras final : public CameraDevices {
 public:
  TwoFakeCameras() {
    for (int i = 0; i < 2; ++i) {
      folders[i] = scratches[i].path();
      std::ofstream(folders[i] / "video0") << "";
      lists[i] = makeV4L2CameraDevices(folders[i].string(), *devices[i]);
    }
  }
  std::vector<CameraDeviceInfo> cameras() const override {
    auto all = lists[0]->cameras();
    for (auto& c : lists[1]->cameras()) all.push_back(c);
    return all;
  }
  std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& id) const override {
    auto camera = lists[0]->open(id);
    return camera ? std::move(camera) : lists[1]->open(id);
  }
  static std::unique_ptr<FakeV4L2Device> fake(const std::string& bus) {
    auto device = std::make_unique<FakeV4L2Device>(std::vector<V4L2Offer>{{V4L2_PIX_FMT_YUYV, 64, 48, 30}},
                                                   "Fake Camera", bus);
    device->offerControl(V4L2_CID_ZOOM_ABSOLUTE, 100, 500, 100, 300);
    device->offerControl(V4L2_CID_PAN_ABSOLUTE, -36000, 36000, 0, 7200);
    return device;
  }

  std::unique_ptr<FakeV4L2Device> devices[2]{fake("usb-1"), fake("usb-2")};
  testing::ScratchFolder scratches[2]{testing::ScratchFolder("preview-camera-0"),
                                      testing::ScratchFolder("preview-camera-1")};
  std::filesystem::path folders[2];
  std::unique_ptr<CameraDevices> lists[2];
};

TEST(CameraPreviewTest, RapidSwitchingEndsWithTheLastCameraAloneOpenAndStreaming) {
  auto cameras = std::make_shared<TwoFakeCameras>();
  ManualMainQueue main;
  CameraPreview preview(cameras, main);
  const std::string first = "usb-1:Fake Camera", second = "usb-2:Fake Camera";
  for (int i = 0; i < 10; ++i) preview.start(i % 2 ? second : first);
  preview.start(second);
  EXPECT_TRUE(preview.isRunning());
  preview.waitForQueue();
  EXPECT_EQ(preview.streamingDeviceID(), second);
  EXPECT_FALSE(cameras->devices[0]->isOpen());
  EXPECT_TRUE(cameras->devices[1]->isOpen());
  EXPECT_TRUE(cameras->devices[1]->isStreaming());
  // Framed to its widest view: zoomed out, pan back to the middle.
  EXPECT_EQ(cameras->devices[1]->control(V4L2_CID_ZOOM_ABSOLUTE), 100);
  EXPECT_EQ(cameras->devices[1]->control(V4L2_CID_PAN_ABSOLUTE), 0);

  // The same id again does nothing; a camera that is gone falls back to the first, remembering the id.
  preview.start(second);
  preview.start(std::string("usb-9:Unplugged"));
  preview.waitForQueue();
  EXPECT_EQ(preview.deviceID(), "usb-9:Unplugged");
  EXPECT_EQ(preview.streamingDeviceID(), first);
  EXPECT_TRUE(cameras->devices[0]->isStreaming());
  EXPECT_FALSE(cameras->devices[1]->isOpen());

  // Unplugged while it streams: let go, and the node closed.
  cameras->devices[0]->unplug();
  ASSERT_TRUE(eventually([&] { return !preview.streamingDeviceID(); }));
  EXPECT_FALSE(cameras->devices[0]->isOpen());

  preview.stop();
  preview.stop();
  preview.waitForQueue();
  EXPECT_FALSE(preview.isRunning());
  EXPECT_FALSE(cameras->devices[0]->isOpen());
  EXPECT_EQ(preview.deviceID(), "usb-9:Unplugged");
}

TEST(CameraPreviewTest, NoCameraLeavesThePreviewStopped) {
  class NoCameras final : public CameraDevices {
   public:
    std::vector<CameraDeviceInfo> cameras() const override { return {}; }
    std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& id) const override {
      return std::unexpected(CameraError(CameraError::Kind::deviceNotFound, id));
    }
  };
  ManualMainQueue main;
  CameraPreview preview(std::make_shared<NoCameras>(), main);
  preview.start(std::nullopt);
  preview.waitForQueue();
  main.runPending();
  EXPECT_FALSE(preview.isRunning());
  EXPECT_FALSE(preview.streamingDeviceID());
}

// Whether most of three pixels around (x, y) in a row are `bgr`.
bool looksLike(const QImage& image, int x, int y, QRgb rgb) {
  int hits = 0;
  for (int dx : {-12, 0, 12}) {
    const QColor c = image.pixelColor(x + dx, y);
    const QColor want(rgb);
    if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
        std::abs(c.blue() - want.blue()) < 40)
      ++hits;
  }
  return hits >= 2;
}

TEST(CameraBubbleTest, ShowsTheTestPatternMirroredAndFillingWithControlsOnHover) {
  ManualMainQueue main;
  CameraPreview preview(std::make_shared<TestPatternCameraDevices>(), main);
  RecordSettings settings;
  CameraBubbleModel model(settings);
  CameraBubble bubble(preview, model);
  bubble.resize(180, 180);
  bubble.show();
  preview.start(std::nullopt);
  // The bubble asks the preview for pictures at its own size.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto picture = preview.picture();
        return picture && picture->width == 180 && picture->height == 180;
      },
      30'000));
  QTest::qWait(80);  // the bubble's next look at the preview
  bubble.setHovering(true);
  QTest::qWait(300);
  QImage shot(bubble.size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(Qt::transparent);
  bubble.render(&shot);
  // The 1280 × 720 bars cropped to their middle square and mirrored: red (the sixth bar) left of
  // the middle, cyan (the third) right of it; the circle's corners stay clear.
  EXPECT_TRUE(looksLike(shot, 30, 100, qRgb(255, 0, 0)));
  EXPECT_TRUE(looksLike(shot, 150, 100, qRgb(0, 255, 255)));
  EXPECT_EQ(qAlpha(shot.pixel(2, 2)), 0);
  // The hover controls: the dark capsule at the top and the handle at the bottom right.
  EXPECT_TRUE(bubble.hovering());
  const QColor capsule = shot.pixelColor(bubble.shapeButtonRect().center().toPoint() + QPoint(0, 8));
  EXPECT_LT(capsule.lightness(), 200);
  preview.stop();
}

TEST(CameraBubbleTest, GesturesReportMovesIncrementallyResizesAndCommits) {
  ManualMainQueue main;
  CameraPreview preview(std::make_shared<TestPatternCameraDevices>(), main);
  CameraBubbleModel model(RecordSettings{});
  CameraBubble bubble(preview, model);
  bubble.resize(180, 180);
  std::vector<double> sides;
  int commits = 0;
  bubble.onResize = [&](double side) { sides.push_back(side); };
  bubble.onCommit = [&] { ++commits; };
  for (int i = 0; i < 4; ++i) bubble.pressShapeButton();
  EXPECT_EQ(model.shape(), CameraShape::circle);
  EXPECT_EQ(sides, (std::vector<double>(4, 180)));
  EXPECT_EQ(commits, 4);
  bubble.chooseScene(1);
  EXPECT_EQ(model.scene(), SceneLayout::split);
  bubble.chooseScene(1);
  EXPECT_EQ(commits, 6);
  sides.clear();
  bubble.chooseSize(280);
  EXPECT_EQ(sides, (std::vector<double>{280}));
}

TEST(CameraBubbleTest, AMoveDragReportsStepsSummingToThePointerMovementAndTheHandleResizes) {
  ManualMainQueue main;
  CameraPreview preview(std::make_shared<TestPatternCameraDevices>(), main);
  CameraBubbleModel model(RecordSettings{});
  CameraBubble bubble(preview, model);
  bubble.resize(180, 180);
  bubble.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));
  std::vector<SizeF> moves;
  std::vector<double> sides;
  int commits = 0;
  bubble.onMove = [&](SizeF d) { moves.push_back(d); };
  bubble.onResize = [&](double side) { sides.push_back(side); };
  bubble.onCommit = [&] { ++commits; };
  QTest::mousePress(&bubble, Qt::LeftButton, {}, QPoint(60, 60));
  for (const QPoint p : {QPoint(61, 60), QPoint(70, 65), QPoint(90, 80)}) QTest::mouseMove(&bubble, p);
  QTest::mouseRelease(&bubble, Qt::LeftButton, {}, QPoint(90, 80));
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0], (SizeF{0, 0}));  // the first step reports no movement
  double dx = 0, dy = 0;
  for (const SizeF& m : moves) {
    dx += m.width;
    dy += m.height;
  }
  EXPECT_EQ(dx, 29);
  EXPECT_EQ(dy, -20);  // down the screen is down in global points
  EXPECT_EQ(commits, 1);
  // The corner handle, under the pointer once it hovers: 30 right and 10 down ask for side + 30.
  bubble.setHovering(true);
  const QPoint handle = bubble.resizeHandleRect().center().toPoint();
  QTest::mousePress(&bubble, Qt::LeftButton, {}, handle);
  QTest::mouseMove(&bubble, handle + QPoint(30, 10));
  QTest::mouseRelease(&bubble, Qt::LeftButton, {}, handle + QPoint(30, 10));
  EXPECT_EQ(sides, (std::vector<double>{180, 210}));
  EXPECT_EQ(commits, 2);
}

TEST(CountdownPanelTest, ShowsEachNumberOfTheCountdownAndNothingAfter) {
  Observable<CaptureState> state{CaptureState::idle()};
  CountdownPanel panel(state);
  EXPECT_EQ(panel.view().number(), std::nullopt);
  state.set(CaptureState::countdown(3));
  EXPECT_EQ(panel.view().number(), 3);
  state.set(CaptureState::countdown(2));
  EXPECT_EQ(panel.view().number(), 2);
  state.set(CaptureState::idle());
  EXPECT_EQ(panel.view().number(), std::nullopt);
  EXPECT_EQ(panel.panel().level(), 4);
  EXPECT_TRUE(panel.panel().ignoresMouse());
  EXPECT_FALSE(panel.panel().canBecomeKey());
}

TEST(FloatingPanelTest, TakesTheKeyboardOnlyWhileItTakesTheMouse) {
  FloatingPanel panel(FloatingPanel::kBarLevel, true);
  EXPECT_FALSE(panel.canBecomeKey());
  EXPECT_FALSE(panel.canBecomeMain());
  panel.setIgnoresMouse(false);
  EXPECT_TRUE(panel.canBecomeKey());
  EXPECT_TRUE(panel.isWindow());
  EXPECT_TRUE(panel.windowFlags() & Qt::Tool);
  // A shown panel that starts letting clicks through stays shown.
  panel.orderFront();
  panel.setIgnoresMouse(true);
  EXPECT_TRUE(panel.isShown());
  EXPECT_FALSE(panel.canBecomeKey());
  panel.orderOut();
  // Frames held to what X11 takes.
  panel.setFrame({10, 10, 0, 50000});
  EXPECT_EQ(panel.frame().width, 1);
  EXPECT_EQ(panel.frame().height, 32767);
}

}  // namespace recorder_panels_tests
}  // namespace vx
