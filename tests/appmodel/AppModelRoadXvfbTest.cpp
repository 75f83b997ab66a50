// The main road end to end on an X server of its own and the tests' sound server: five seconds recorded with the
// sine source as microphone, the built project polished, scanned for sensitive text by the real
// scanner, exported to an MP4 through the export job with the real exporter, and the file read
// back with ffprobe. Small sizes throughout: the GPU renderer runs on llvmpipe here.
#include <gtest/gtest.h>

#include <chrono>

#include "XvfbRecordingSession.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "15/1" as 15.
double probedFrameRate(const std::string& ratio) {
  const auto slash = ratio.find('/');
  if (slash == std::string::npos) return 0;
  const double den = std::stod(ratio.substr(slash + 1));
  return den == 0 ? 0 : std::stod(ratio.substr(0, slash)) / den;
}

TEST(AppModelRoadXvfbTest, RecordPolishScanAndExportAnMP4ThatFFprobeReads) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::XvfbRecordingSession session("jobs-road");
  AppModel& m = session.makeModel();
  m.recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 320;
    s.capturesMicrophone = true;
    s.microphoneDeviceID = "vsine";
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });
  ASSERT_TRUE(session.record(5s)) << m.errorMessage.get().value_or("");
  ASSERT_TRUE(m.project.get() && m.package.get() && m.lastReport.get());
  EXPECT_GT(m.lastReport.get()->clicksDetected, 0) << "the built project was polished";
  const double duration = m.project->value().duration();
  EXPECT_GT(duration, 4.0);

  // The scan with the real scanner and the installation's key: one undoable edit with its record.
  const std::size_t stepsBefore = m.undoStack->size();
  m.scanForSensitiveInfo();
  ASSERT_TRUE(m.redactionTask.get());
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return !m.redactionTask.get(); }, 600s));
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
  const fs::path movie = session.home.root() / "road.mp4";
  bool exported = false;
  m.export_(exportSettings, movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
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
  EXPECT_DOUBLE_EQ(probedFrameRate(rate), 15.0) << rate;
  EXPECT_EQ(video->packets, totalFrames);
  EXPECT_NEAR(static_cast<double>(video->packets), duration * 15, 2.0);
  EXPECT_NEAR(audio->duration, video->duration, 0.1) << "the audio lasts as long as the video";
}

}  // namespace
}  // namespace vx
