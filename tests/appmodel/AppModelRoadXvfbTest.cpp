// The main road end to end on the tests' X server and sound server: five seconds recorded with the
// sine source as microphone, the built project polished, scanned for sensitive text by the real
// scanner, exported to an MP4 through the export job with the real exporter, and the file read
// back with ffprobe. Small sizes throughout: the GPU renderer runs on llvmpipe here.
#include <gtest/gtest.h>

#include <chrono>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/SettingsStore.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "15/1" as 15.
double frameRate(const std::string& ratio) {
  const auto slash = ratio.find('/');
  if (slash == std::string::npos) return 0;
  const double den = std::stod(ratio.substr(slash + 1));
  return den == 0 ? 0 : std::stod(ratio.substr(0, slash)) / den;
}

TEST(AppModelRoadXvfbTest, RecordPolishScanAndExportAnMP4ThatFFprobeReads) {
  VX_REQUIRE_TEST_DISPLAY();
  testing::XServerLock serverLock;
  testing::TestXClient x;
  testing::ScratchHome home("jobs-road");
  auto desktop = openX11Desktop(testing::testDisplay());
  ASSERT_TRUE(desktop) << desktop.error().message();
  const auto displays = (*desktop)->displays();
  ASSERT_TRUE(displays && !displays->empty());
  auto grabber = makeX11ScreenGrabber(testing::testDisplay());
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  MediaRecorder::Platform media = MediaRecorder::systemPlatform();

  MemorySettingsStore settings;
  ProjectSaver saver;
  AppModelServices services;
  services.mainQueue = &mainQueue;
  services.settings = &settings;
  services.saver = &saver;
  services.capture = std::make_unique<CaptureEngine>(
      std::nullopt, systemCaptureEnvironment(**desktop, mainQueue, *grabber, memoryPressure, media));
  services.permissionStatus = [](Permission) { return PermissionStatus::granted; };
  auto model = std::make_unique<AppModel>(std::move(services));
  AppModel& m = *model;
  m.recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 320;
    s.capturesMicrophone = true;
    s.microphoneDeviceID = "vsine";
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });

  // Five seconds of a window changing colour under a moving pointer, with a few clicks.
  const xcb_window_t window =
      x.createWindow({.netTitle = "Jobs road", .x = 100, .y = 100, .width = 600, .height = 400});
  x.movePointer(200, 200);
  m.beginRecording(CaptureTarget::display(displays->front().id));
  ASSERT_TRUE(mainQueue.runUntil(
      [&] { return m.captureState.get() == CaptureState::recording() || m.errorMessage.get(); }, 60s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  const auto begin = std::chrono::steady_clock::now();
  for (int step = 0; std::chrono::steady_clock::now() - begin < 5s; ++step) {
    const std::uint32_t colour = (step % 2) ? 0x00ff4020u : 0x002040ffu;
    xcb_change_window_attributes(x.get(), window, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(x.get(), 0, window, 0, 0, 0, 0);
    x.movePointer(static_cast<std::int16_t>(150 + (step * 37) % 500),
                  static_cast<std::int16_t>(150 + (step * 23) % 300));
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
  ASSERT_TRUE(m.project.get() && m.package.get() && m.lastReport.get());
  EXPECT_GT(m.lastReport.get()->clicksDetected, 0) << "the built project was polished";
  const double duration = m.project->value().duration();
  EXPECT_GT(duration, 4.0);

  // The scan with the real scanner and the installation's key: one undoable edit with its record.
  const std::size_t stepsBefore = m.undoStack->size();
  m.scanForSensitiveInfo();
  ASSERT_TRUE(m.redactionTask.get());
  ASSERT_TRUE(mainQueue.runUntil([&] { return !m.redactionTask.get(); }, 600s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  EXPECT_TRUE(m.project->value().redactionScan);
  EXPECT_EQ(m.undoStack->size(), stepsBefore + 1);

  // The export job with the real exporter, small and at 15 frames a second.
  ExportSettings exportSettings = m.project->value().export_;
  exportSettings.size = Size2{320, 180};
  exportSettings.fps = 15;
  exportSettings.container = ExportContainer::mp4;
  exportSettings.codec = VideoCodecChoice::h264;
  exportSettings.includesAudio = true;
  std::int64_t totalFrames = 0;
  int progressReports = 0;
  Subscription watch = m.exportProgress.subscribe([&](const std::optional<ExportProgress>& p) {
    if (!p) return;
    ++progressReports;
    totalFrames = std::max(totalFrames, p->totalFrames);
  });
  const fs::path movie = home.root() / "road.mp4";
  bool exported = false;
  m.export_(exportSettings, movie, [&] { exported = true; });
  ASSERT_TRUE(mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  EXPECT_EQ(m.exportedURL.get(), movie);
  EXPECT_GT(progressReports, 0);
  EXPECT_NE(m.project->value().export_, exportSettings) << "the project keeps its own settings";

  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed);
  const testing::ProbedStream* video = probed->video();
  const testing::ProbedStream* audio = probed->audio();
  ASSERT_TRUE(video);
  ASSERT_TRUE(audio) << "the microphone is in the export";
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 180);
  const std::string rate = testing::runCommand(
      "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
      "-of default=noprint_wrappers=1:nokey=1 " +
      testing::quoted(movie));
  EXPECT_DOUBLE_EQ(frameRate(rate), 15.0) << rate;
  EXPECT_EQ(video->packets, totalFrames);
  EXPECT_NEAR(static_cast<double>(video->packets), duration * 15, 2.0);
  EXPECT_NEAR(audio->duration, video->duration, 0.1) << "the audio lasts as long as the video";
  model.reset();
  mainQueue.runPending();
}

}  // namespace
}  // namespace vx
