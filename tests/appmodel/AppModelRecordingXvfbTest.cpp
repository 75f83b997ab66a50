// One whole recording road on an X server of its own and the tests' sound server: begin, three seconds of a
// changing window with pointer moves and clicks, the sine source as microphone and the
// test-pattern camera, stop; then the saved, polished project and its media are read back.
#include <gtest/gtest.h>

#include <chrono>

#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRoad.h"
#include "platform/camera/TestPatternCamera.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(AppModelRecordingXvfbTest, BeginRecordStopGivesASavedPolishedProject) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::XvfbRecordingSession session("road-xvfb");
  const testing::ScratchHome& home = session.home;
  session.media.cameras = std::make_shared<TestPatternCameraDevices>();
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 960;
    s.capturesMicrophone = true;
    s.microphoneDeviceID = "vsine";
    s.capturesCamera = true;
    s.cameraDeviceID = std::string(TestPatternCamera::kUniqueID);
    s.mode = DemoMode::website;
  });

  ASSERT_TRUE(session.record(3s)) << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(session.workingFolder);
  const fs::path working = *session.workingFolder;
  EXPECT_EQ(working.parent_path(), home.recordings());

  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  EXPECT_EQ(m.route.get(), Route::editor);
  EXPECT_TRUE(m.showsReadySheet.get());
  EXPECT_FALSE(fs::exists(working));
  ASSERT_TRUE(m.document().project.get() && m.document().package.get() && m.lastReport.get());
  const ProjectPackage package = m.document().package->value();
  EXPECT_EQ(package.url.parent_path(), home.staging());

  // The document on disk is the open one (the save stamps only its own copy's date; dates are
  // stored to the millisecond).
  auto stored = package.load();
  ASSERT_TRUE(stored) << stored.error().message();
  DemoProject expected = m.document().project->value();
  expected.modifiedAt = stored->modifiedAt;
  EXPECT_EQ(ProjectPackage::encode(*stored), ProjectPackage::encode(expected));

  // Polished: smoothed pointer, a microphone track with speech, the system audio recorded in the
  // screen movie, the camera on, zooms from clicks.
  EXPECT_GT(m.lastReport.get()->clicksDetected, 0);
  EXPECT_GT(m.lastReport.get()->cursorSamplesSmoothed, 0);
  EXPECT_FALSE(stored->zoomEvents.empty());
  ASSERT_EQ(stored->audioTracks.size(), 2u);
  EXPECT_EQ(stored->audioTracks[0].role, AudioRole::microphone);
  EXPECT_FALSE(stored->audioTracks[0].isMuted);
  EXPECT_EQ(stored->audioTracks[1].role, AudioRole::system);
  EXPECT_EQ(stored->audioTracks[1].clips.at(0).asset, "recording.mov");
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
}

}  // namespace
}  // namespace vx
