#include "platform/camera/CameraProbe.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vx::CameraProbe {
namespace {

bool capturesVideo(const std::filesystem::path& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  v4l2_capability capability{};
  int result;
  do {
    result = ::ioctl(fd, VIDIOC_QUERYCAP, &capability);
  } while (result < 0 && errno == EINTR);
  ::close(fd);
  if (result < 0) return false;
  // A device node may show only part of a device; its own capabilities are what it offers.
  const std::uint32_t caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0;
}

}  // namespace

bool hasCamera(const std::filesystem::path& deviceFolder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(deviceFolder, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("video") && capturesVideo(it->path())) return true;
  }
  return false;
}

}  // namespace vx::CameraProbe
