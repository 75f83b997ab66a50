#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/camera/CameraProbe.h"

namespace vx {
namespace {

TEST(CameraProbe, OnlyAVideoCaptureDeviceCounts) {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexmara-devices.XXXXXX").string();
  const std::filesystem::path folder = ::mkdtemp(pattern.data());
  EXPECT_FALSE(CameraProbe::hasCamera(folder));
  // Opens for reading and writing, but answers no V4L2 query.
  std::filesystem::create_symlink("/dev/null", folder / "video0");
  std::ofstream(folder / "video1") << "not a device";
  EXPECT_FALSE(CameraProbe::hasCamera(folder));
  EXPECT_FALSE(CameraProbe::hasCamera(folder / "missing"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vx
