// One whole recording road on the tests' X server and sound server: begin, three seconds of a
// changing window with pointer moves and clicks, the sine source as microphone and the
// test-pattern camera, stop; then the saved, polished project and its media are read back.
#include <gtest/gtest.h>

#include <chrono>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/SettingsStore.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AppModelRecordingXvfbTest, BeginRecordStopGivesASavedPolishedProject) {
  VX_REQUIRE_TEST_DISPLAY();
  testing::XServerLock serverLock;
  testing::TestXClient x;
  testing::ScratchHome home("road-xvfb");
  auto desktop = openX11Desktop(testing::testDisplay());
  ASSERT_TRUE(desktop) << desktop.error().message();
  const auto displays = (*desktop)->displays();
  ASSERT_TRUE(displays && !displays->empty());
  auto grabber = makeX11ScreenGrabber(testing::testDisplay());
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  MediaRecorder::Platform media = MediaRecorder::systemPlatform();
  media.cameras = std::make_shared<TestPatternCameraDevices>();

  MemorySettingsStore settings;
  ProjectSaver saver;
  AppModelServices services;
  services.mainQueue = &mainQueue;
  services.settings = &settings;
  services.saver = &saver;
  // The engine's default folder: the recordings folder of the scratch home.
  services.capture = std::make_unique<CaptureEngine>(
      std::nullopt, systemCaptureEnvironment(**desktop, mainQueue, *grabber, memoryPressure, media));
  services.permissionStatus = [](Permission) { return PermissionStatus::granted; };
  auto model = std::make_unique<AppModel>(std::move(services));
  AppModel& m = *model;
  m.recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 960;
    s.capturesMicrophone = true;
    s.microphoneDeviceID = "vsine";
    s.capturesCamera = true;
    s.cameraDeviceID = std::string(TestPatternCamera::kUniqueID);
    s.mode = DemoMode::website;
  });

  const xcb_window_t window =
      x.createWindow({.netTitle = "Recording road", .x = 100, .y = 100, .width = 600, .height = 400});
  x.movePointer(200, 200);
  m.beginRecording(CaptureTarget::display(displays->front().id));
  ASSERT_TRUE(mainQueue.runUntil([&] { return m.captureState.get() == CaptureState::recording() || m.errorMessage.get(); },
                                 60s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  const fs::path working = *m.capture()->recordingFolder();
  EXPECT_EQ(working.parent_path(), home.recordings());

  const auto begin = std::chrono::steady_clock::now();
  for (int step = 0; std::chrono::steady_clock::now() - begin < 3s; ++step) {
    const std::uint32_t colour = (step % 2) ? 0x00ff4020u : 0x002040ffu;
    xcb_change_window_attributes(x.get(), window, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(x.get(), 0, window, 0, 0, 0, 0);
    x.movePointer(static_cast<std::int16_t>(150 + (step * 37) % 500), static_cast<std::int16_t>(150 + (step * 23) % 300));
    if (step % 8 == 4) {
      x.button(1, true);
      x.button(1, false);
    }
    x.sync();
    mainQueue.runUntil([] { return false; }, 100ms);
  }
  bool stopped = false;
  m.stopRecording([&] { stopped = true; });
  ASSERT_TRUE(mainQueue.runUntil([&] { return stopped; }, 180s));
  x.destroyWindow(window);

  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_TRUE(m.showsReadySheet.get());
  EXPECT_FALSE(fs::exists(working));
  ASSERT_TRUE(m.project.get() && m.package.get() && m.lastReport.get());
  const ProjectPackage package = m.package->value();
  EXPECT_EQ(package.url.parent_path(), home.staging());

  // The document on disk is the open one (the save stamps only its own copy's date; dates are
  // stored to the millisecond).
  auto stored = package.load();
  ASSERT_TRUE(stored) << stored.error().message();
  DemoProject expected = m.project->value();
  expected.modifiedAt = stored->modifiedAt;
  EXPECT_EQ(ProjectPackage::encode(*stored), ProjectPackage::encode(expected));

  // Polished: smoothed pointer, a microphone track with speech, the camera on, zooms from clicks.
  EXPECT_GT(m.lastReport.get()->clicksDetected, 0);
  EXPECT_GT(m.lastReport.get()->cursorSamplesSmoothed, 0);
  EXPECT_FALSE(stored->zoomEvents.empty());
  ASSERT_EQ(stored->audioTracks.size(), 1u);
  EXPECT_FALSE(stored->audioTracks[0].isMuted);
  EXPECT_FALSE(stored->metadata.micLevels.empty());
  EXPECT_TRUE(stored->camera.isEnabled);
  EXPECT_EQ(stored->sourceSize, (Size2{960, 540}));

  // The media read back.
  const auto screen = testing::probeMovie(package.assetURL("recording.mov"));
  ASSERT_TRUE(screen && screen->video());
  EXPECT_EQ(screen->video()->width, 960);
  EXPECT_NEAR(screen->duration, stored->timeline.duration(), 0.3);
  EXPECT_GT(stored->timeline.duration(), 2.5);
  const std::string microphone = stored->audioTracks[0].clips.at(0).asset;
  EXPECT_GT(testing::peakLevel(package.assetURL(microphone), 0.2, 1.2).value_or(0), 0.1);
  const auto camera = testing::probeMovie(package.assetURL("camera.mov"));
  ASSERT_TRUE(camera && camera->video());
  model.reset();
  mainQueue.runPending();
}

}  // namespace
}  // namespace vx
