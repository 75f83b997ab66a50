#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "platform/camera/CameraProbe.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

TEST(CameraProbe, OnlyAVideoCaptureDeviceCounts) {
  const testing::ScratchFolder scratch("camera-devices");
  const std::filesystem::path& folder = scratch.path();
  EXPECT_FALSE(CameraProbe::hasCamera(folder));
  // Opens for reading and writing, but answers no V4L2 query.
  std::filesystem::create_symlink("/dev/null", folder / "video0");
  std::ofstream(folder / "video1") << "not a device";
  EXPECT_FALSE(CameraProbe::hasCamera(folder));
  EXPECT_FALSE(CameraProbe::hasCamera(folder / "missing"));
}

}  // namespace
}  // namespace vx
