#pragma once
// The V4L2 cameras under a folder, reached through `device`'s system calls (the kernel's own, or a
// fake driver in tests).

#include <memory>
#include <string>

#include "platform/camera/Camera.h"

namespace vx {

class V4L2Device;

// `device` outlives the list and every camera it opens.
std::unique_ptr<CameraDevices> makeV4L2CameraDevices(std::string deviceFolder, V4L2Device& device);

}  // namespace vx
