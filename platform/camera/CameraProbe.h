#pragma once
// Whether a camera can be opened, asked without capturing anything.

#include <filesystem>

namespace vx::CameraProbe {

// What the video* devices in `deviceFolder` are: a camera that opens for reading and writing and
// tells V4L2 it captures video; only devices that cannot be opened (refused, busy), which may be
// cameras; or nothing that could be a camera.
enum class Finding { usable, blocked, none };
Finding find(const std::filesystem::path& deviceFolder = "/dev");

// find() is `usable`.
bool hasCamera(const std::filesystem::path& deviceFolder = "/dev");

}  // namespace vx::CameraProbe
