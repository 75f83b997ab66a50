#pragma once
// A camera driver for tests behind the V4L2 system calls: one node that answers the capability,
// format, frame-size and frame-interval queries from a list of offers, takes the format it is set
// to (or the nearest it has, as drivers do), hands out memory-mapped buffers, and streams the frames
// the test delivers into the buffers the camera has queued. The test can make a dequeue fail once
// and unplug the device mid-stream.

#include <linux/videodev2.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/camera/v4l2/V4L2Device.h"
#include "platform/camera/v4l2/V4L2FormatChoice.h"

namespace vx {

class FakeV4L2Device final : public V4L2Device {
 public:
  // `card` and `bus` name the device as VIDIOC_QUERYCAP reports it.
  explicit FakeV4L2Device(std::vector<V4L2Offer> offers, std::string card = "Fake Camera",
                          std::string bus = "fake:usb-1");

  int open(const char* path, int flags) override;
  int close(int fd) override;
  int ioctl(int fd, unsigned long request, void* argument) override;
  void* mmap(std::size_t length, int protection, int flags, int fd, off_t offset) override;
  int munmap(void* start, std::size_t length) override;
  int poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) override;

  // What the test does as the camera's sensor and its cable.
  // Fills the oldest queued buffer with `bytes` (cut to its length) stamped with `timestamp` on the
  // monotonic clock; false when no buffer was queued (the driver drops the frame).
  bool deliver(std::span<const std::uint8_t> bytes, timeval timestamp, std::uint32_t extraFlags = 0);
  // The next VIDIOC_DQBUF fails with `error`.
  void failNextDequeue(int error);
  // From now on every call on the open node fails with ENODEV and poll reports an error.
  void unplug();

  // Offers a control (VIDIOC_QUERYCTRL, G_CTRL, S_CTRL) with its range, default and current value.
  void offerControl(std::uint32_t id, std::int32_t minimum, std::int32_t maximum, std::int32_t defaultValue,
                    std::int32_t value);
  // A control's current value; none when it is not offered.
  std::optional<std::int32_t> control(std::uint32_t id) const;

  // What the camera made of it.
  std::optional<v4l2_pix_format> format() const;
  // The frame interval the camera set, if it did.
  std::optional<v4l2_fract> frameInterval() const;
  std::size_t bufferCount() const;
  std::size_t queuedBuffers() const;
  std::size_t mappedBuffers() const;
  bool isOpen() const;
  bool isStreaming() const;
  // Waits (at most `timeoutMilliseconds`) until `count` buffers are queued.
  bool waitForQueued(std::size_t count, int timeoutMilliseconds) const;

  static constexpr int kFileDescriptor = 42;

 private:
  struct Buffer {
    std::vector<std::uint8_t> memory;
    bool mapped = false;
    std::uint32_t bytesUsed = 0;
    timeval timestamp{};
    std::uint32_t flags = 0;
  };

  int fail(int error) const;
  int queryFormats(unsigned long request, void* argument) const;
  int setFormat(v4l2_format& format);
  int requestBuffers(v4l2_requestbuffers& request);
  int queueBuffer(const v4l2_buffer& buffer);
  int dequeueBuffer(v4l2_buffer& buffer);

  struct Control {
    std::uint32_t id;
    std::int32_t minimum, maximum, defaultValue, value;
  };
  int controlRequest(unsigned long request, void* argument);

  const std::vector<V4L2Offer> offers_;
  std::vector<Control> controls_;
  const std::string card_;
  const std::string bus_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = false;
  bool streaming_ = false;
  bool unplugged_ = false;
  std::optional<int> nextDequeueError_;
  std::optional<v4l2_pix_format> format_;
  std::optional<v4l2_fract> interval_;
  std::vector<Buffer> buffers_;
  // Indices of the buffers the camera queued, oldest first.
  std::deque<std::uint32_t> queued_;
  // Indices of the filled buffers in the order they were filled.
  std::deque<std::uint32_t> done_;
};

}  // namespace vx
