#pragma once
// The kernel as the V4L2 camera sees it: the few system calls it makes on a video node. The real
// one passes them to the kernel; the tests' FakeV4L2Device (tests/support) plays a camera driver, so
// that the streaming loop above it runs in tests. Failures come back as the system calls report
// them: -1 (or MAP_FAILED) with the reason in errno.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>

namespace vx {

class V4L2Device {
 public:
  virtual ~V4L2Device() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  // Retried while interrupted by a signal.
  virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
  virtual void* mmap(std::size_t length, int protection, int flags, int fd, off_t offset) = 0;
  virtual int munmap(void* start, std::size_t length) = 0;
  virtual int poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) = 0;
};

// The machine's own video nodes.
V4L2Device& systemV4L2Device();

}  // namespace vx
