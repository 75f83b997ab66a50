#include "app/Agent/AgentDevices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/Recorder/Microphones.h"
#include "platform/display/Desktop.h"
#include "platform/display/x11/X11Desktop.h"

namespace vx::AgentDevices {

std::vector<AppMCPBackend::Device> cameras(const std::filesystem::path& folder) {
  std::vector<AppMCPBackend::Device> found;
  std::error_code error;
  std::vector<std::filesystem::path> nodes;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("video")) nodes.push_back(it->path());
  }
  std::sort(nodes.begin(), nodes.end());
  for (const auto& node : nodes) {
    const int fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability capability{};
    const bool asked = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    ::close(fd);
    if (!asked) continue;
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) continue;
    const auto text = [](const unsigned char* bytes, std::size_t size) {
      return std::string(reinterpret_cast<const char*>(bytes),
                         strnlen(reinterpret_cast<const char*>(bytes), size));
    };
    found.push_back({node.string(), text(capability.card, sizeof capability.card)});
  }
  return found;
}

std::vector<AppMCPBackend::Device> microphones() {
  std::vector<AppMCPBackend::Device> found;
  for (const MicrophoneDevice& device : vx::microphones()) found.push_back({device.uniqueID, device.name});
  return found;
}

std::vector<std::string> runningApplications() {
  std::vector<std::string> classes;
  auto desktop = openX11Desktop();
  if (!desktop) return classes;
  auto windows = (*desktop)->windows();
  if (!windows) return classes;
  for (const WindowInfo& window : *windows) {
    if (window.applicationID) classes.push_back(*window.applicationID);
  }
  return classes;
}

std::optional<double> displayScale(std::uint32_t displayID) {
  auto desktop = openX11Desktop();
  if (!desktop) return std::nullopt;
  auto displays = (*desktop)->displays();
  if (!displays) return std::nullopt;
  for (const DisplayInfo& display : *displays) {
    // X11 sizes displays in pixels, so a listed display's points are its pixels.
    if (display.id == displayID) return 1.0;
  }
  return std::nullopt;
}

}  // namespace vx::AgentDevices
