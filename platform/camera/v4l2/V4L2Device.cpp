#include "platform/camera/v4l2/V4L2Device.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace vx {

namespace {

class SystemV4L2Device final : public V4L2Device {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags); }
  int close(int fd) override { return ::close(fd); }
  int ioctl(int fd, unsigned long request, void* argument) override {
    int result;
    do {
      result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
  }
  void* mmap(std::size_t length, int protection, int flags, int fd, off_t offset) override {
    return ::mmap(nullptr, length, protection, flags, fd, offset);
  }
  int munmap(void* start, std::size_t length) override { return ::munmap(start, length); }
  int poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) override {
    return ::poll(fds, count, timeoutMilliseconds);
  }
};

}  // namespace

V4L2Device& systemV4L2Device() {
  static SystemV4L2Device device;
  return device;
}

}  // namespace vx
