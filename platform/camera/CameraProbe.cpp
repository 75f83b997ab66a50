#include "platform/camera/CameraProbe.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace vx::CameraProbe {
namespace {

// A device that opens and captures video, one that does not open, or one that opens and does not
// capture (a metadata or output node).
enum class Node { camera, closed, other };

Node probe(const std::filesystem::path& device) {
  const int fd = ::open(device.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Refused or held by another program: a device that is there, which may be a camera.
  if (fd < 0) return errno == EACCES || errno == EPERM || errno == EBUSY ? Node::closed : Node::other;
  v4l2_capability capability{};
  int result;
  do {
    result = ::ioctl(fd, VIDIOC_QUERYCAP, &capability);
  } while (result < 0 && errno == EINTR);
  ::close(fd);
  if (result < 0) return Node::other;
  // A device node may show only part of a device; its own capabilities are what it offers.
  const std::uint32_t caps =
      (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
  return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 ? Node::camera : Node::other;
}

}  // namespace

Finding find(const std::filesystem::path& deviceFolder) {
  Finding found = Finding::none;
  // The launch asks this on the main thread: the folder's names are compared as they are read,
  // with no path made for each of the hundred-odd nodes that are no video device.
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(deviceFolder.c_str()), &::closedir);
  if (!folder) return found;
  while (const dirent* entry = ::readdir(folder.get())) {
    if (std::strncmp(entry->d_name, "video", 5) != 0) continue;
    switch (probe(deviceFolder / entry->d_name)) {
      case Node::camera:
        return Finding::usable;
      case Node::closed:
        found = Finding::blocked;
        break;
      case Node::other:
        break;
    }
  }
  return found;
}

bool hasCamera(const std::filesystem::path& deviceFolder) { return find(deviceFolder) == Finding::usable; }

}  // namespace vx::CameraProbe
