#pragma once
// Whether a camera can be opened, asked without capturing anything.

#include <filesystem>

namespace vx::CameraProbe {

// True when some video* device in `deviceFolder` opens for reading and writing and tells V4L2 it
// captures video.
bool hasCamera(const std::filesystem::path& deviceFolder = "/dev");

}  // namespace vx::CameraProbe
