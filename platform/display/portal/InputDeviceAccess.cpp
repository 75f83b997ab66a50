#include "platform/display/portal/InputDeviceAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

namespace vx::InputDeviceAccess {

bool anyReadable(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.path().filename().string().starts_with("event")) continue;
    // Opened rather than access()ed: a device's ACL or a seat's rights count as they would.
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
  }
  return false;
}

}  // namespace vx::InputDeviceAccess
