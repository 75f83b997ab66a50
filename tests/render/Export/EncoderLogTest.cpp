// The line a movie export leaves in the system log about its video encoder.
#include "render/Export/EncoderLog.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/media/MediaLogging.h"
#include "tests/render/Export/ExportFixtures.h"

namespace vx::EncoderLogTests {
namespace {

TEST(EncoderLog, NamesTheCodecTheEncoderAndWhyHardwareWasPassedOver) {
  struct Case {
    VideoCodec codec;
    VideoEncoderChoice choice;
    std::string line;
  } cases[] = {
      {VideoCodec::h264,
       {"libx264", false, "h264_vaapi: no VAAPI device (No such file or directory)"},
       "Vexmara export: H.264 with libx264 (h264_vaapi: no VAAPI device (No such file or directory))"},
      {VideoCodec::h264, {"h264_vaapi", true, ""}, "Vexmara export: H.264 with h264_vaapi (hardware)"},
      {VideoCodec::hevc,
       {"libx265", false, "hevc_vaapi: no VAAPI device; hevc_nvenc: no NVIDIA driver"},
       "Vexmara export: HEVC with libx265 (hevc_vaapi: no VAAPI device; hevc_nvenc: no NVIDIA driver)"},
      {VideoCodec::proRes422, {"prores_ks", false, ""}, "Vexmara export: ProRes 422 with prores_ks"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncoderLog::line(c.codec, c.choice), c.line);
}

class EncoderLogExportTest : public testing::ExportFixture {};

// This machine has no VAAPI device: an H.264 export runs on libx264, and neither its line nor what
// FFmpeg says of the missing device reaches standard error unless FFmpeg's messages were asked for.
TEST_F(EncoderLogExportTest, AnH264ExportRunsOnLibx264AndKeepsStandardErrorQuiet) {
  if (std::getenv(kFFmpegLogVariable)) GTEST_SKIP() << "FFmpeg's messages were asked for";
  useOneMovie(0.3);
  ::testing::internal::CaptureStderr();
  auto written = exportMovie(folder / "out.mp4", project.export_);
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(log.find("Vexmara export"), std::string::npos) << log;
  EXPECT_EQ(log.find("AVHWDeviceContext"), std::string::npos) << log;
  EXPECT_EQ(log.find("VA"), std::string::npos) << log;
  const auto probed = testing::probeMovie(folder / "out.mp4");
  ASSERT_TRUE(probed && probed->video());
  EXPECT_EQ(probed->video()->codec, "h264");
  EXPECT_EQ(probed->video()->profile, "High");
}

}  // namespace
}  // namespace vx::EncoderLogTests
