// V4L2 cameras: video* nodes that capture, streamed through memory-mapped buffers on a thread of
// their own. Buffer times are the driver's monotonic timestamps, the host clock itself.
#include "platform/camera/v4l2/V4L2Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/camera/v4l2/V4L2Device.h"
#include "platform/camera/v4l2/V4L2FormatChoice.h"
#include "platform/camera/v4l2/V4L2FrameDecoder.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/WorkerStop.h"

namespace vx {

namespace {

// Buffers the driver fills in turn: enough that one slow frame does not make it drop the next.
constexpr unsigned kBufferCount = 4;
// How long the streaming thread waits for a frame before it looks whether it should stop.
constexpr int kPollMilliseconds = 100;
// Frames in a row that fail to dequeue before the camera counts as gone.
constexpr int kMaxDequeueFailures = 20;

std::string systemError() { return std::strerror(errno); }

struct Node {
  std::filesystem::path path;
  CameraDeviceInfo info;
};

// The capture nodes under `folder`, by path; a device's identifier is its bus and card, so that it
// stays the same when the node numbers change.
std::vector<Node> captureNodes(V4L2Device& device, const std::string& folder) {
  std::vector<Node> nodes;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with("video")) continue;
    const int fd = device.open(it->path().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    v4l2_capability capability{};
    const bool answered = device.ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    device.close(fd);
    if (!answered) continue;
    const std::uint32_t caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) continue;
    const std::string card(reinterpret_cast<const char*>(capability.card),
                           strnlen(reinterpret_cast<const char*>(capability.card), sizeof capability.card));
    const std::string bus(
        reinterpret_cast<const char*>(capability.bus_info),
        strnlen(reinterpret_cast<const char*>(capability.bus_info), sizeof capability.bus_info));
    nodes.push_back({it->path(), {bus + ":" + card, card}});
  }
  std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.path < b.path; });
  // A device with several capture nodes keeps the first (the others carry metadata or a second view).
  std::vector<Node> unique;
  for (Node& node : nodes) {
    if (std::none_of(unique.begin(), unique.end(),
                     [&](const Node& u) { return u.info.uniqueID == node.info.uniqueID; }))
      unique.push_back(std::move(node));
  }
  return unique;
}

std::vector<V4L2Offer> offers(V4L2Device& device, int fd) {
  std::vector<V4L2Offer> all;
  v4l2_fmtdesc format{};
  format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (format.index = 0; device.ioctl(fd, VIDIOC_ENUM_FMT, &format) == 0; ++format.index) {
    if (!V4L2FormatChoice::canRead(format.pixelformat)) continue;
    v4l2_frmsizeenum size{};
    size.pixel_format = format.pixelformat;
    for (size.index = 0; device.ioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
      // Stepwise and continuous ranges are offered at their largest size.
      const int width = static_cast<int>(size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.width
                                                                                 : size.stepwise.max_width);
      const int height = static_cast<int>(size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.height
                                                                                  : size.stepwise.max_height);
      v4l2_frmivalenum interval{};
      interval.pixel_format = format.pixelformat;
      interval.width = static_cast<std::uint32_t>(width);
      interval.height = static_cast<std::uint32_t>(height);
      bool any = false;
      for (interval.index = 0; device.ioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0;
           ++interval.index) {
        const v4l2_fract f =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (f.numerator > 0 && f.denominator > 0) {
          all.push_back(
              {format.pixelformat, width, height, static_cast<double>(f.denominator) / f.numerator});
          any = true;
        }
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE) break;
      }
      // A driver that lists no rates still streams at some rate.
      if (!any) all.push_back({format.pixelformat, width, height, 30});
      if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
    }
  }
  return all;
}

class V4L2Camera final : public Camera {
 public:
  V4L2Camera(V4L2Device& device, std::filesystem::path path, CameraDeviceInfo info)
      : device_(device), path_(std::move(path)), info_(std::move(info)) {}
  ~V4L2Camera() override { stop(); }

  const CameraDeviceInfo& device() const override { return info_; }

  std::expected<CameraFormat, CameraError> start(const CameraRequest& request, FrameHandler onFrame,
                                                 EndHandler onEnd) override {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) return std::unexpected(CameraError(CameraError::Kind::alreadyStarted));
    fd_ = device_.open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return std::unexpected(CameraError(CameraError::Kind::openFailed, systemError()));
    if (widestView_) applyWidestView();
    auto started = negotiateAndStream(request);
    if (!started) {
      release();
      return started;
    }
    thread_ = std::jthread([this, format = *started, onFrame = std::move(onFrame), onEnd = std::move(onEnd)](
                               std::stop_token stop) { run(stop, format, onFrame, onEnd); });
    return started;
  }

  void stop() override {
    stopWorker(thread_, mutex_);
    std::lock_guard lock(mutex_);
    release();
  }

  void useWidestView() override {
    std::lock_guard lock(mutex_);
    widestView_ = true;
    if (fd_ >= 0) applyWidestView();
  }

 private:
  struct Mapping {
    void* start = MAP_FAILED;
    std::size_t length = 0;
  };

  std::expected<CameraFormat, CameraError> negotiateAndStream(const CameraRequest& request) {
    const auto all = offers(device_, fd_);
    const auto chosen = V4L2FormatChoice::choose(all, request);
    if (!chosen) return std::unexpected(CameraError(CameraError::Kind::formatUnsupported));
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.width = static_cast<std::uint32_t>(chosen->width);
    format.fmt.pix.height = static_cast<std::uint32_t>(chosen->height);
    format.fmt.pix.pixelformat = chosen->pixelFormat;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (device_.ioctl(fd_, VIDIOC_S_FMT, &format) < 0) {
      return std::unexpected(CameraError(CameraError::Kind::formatUnsupported, systemError()));
    }
    // The driver may have changed what was asked; its answer is what it sends.
    if (!V4L2FormatChoice::canRead(format.fmt.pix.pixelformat) || format.fmt.pix.width == 0 ||
        format.fmt.pix.height == 0) {
      return std::unexpected(CameraError(CameraError::Kind::formatUnsupported));
    }
    pixelFormat_ = format.fmt.pix.pixelformat;
    bytesPerLine_ = static_cast<int>(format.fmt.pix.bytesperline);
    CameraFormat result{static_cast<int>(format.fmt.pix.width), static_cast<int>(format.fmt.pix.height),
                        chosen->framesPerSecond};
    v4l2_streamparm parameters{};
    parameters.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    parameters.parm.capture.timeperframe = {1000, static_cast<std::uint32_t>(chosen->framesPerSecond * 1000)};
    if (device_.ioctl(fd_, VIDIOC_S_PARM, &parameters) == 0 &&
        parameters.parm.capture.timeperframe.numerator > 0) {
      const auto& t = parameters.parm.capture.timeperframe;
      result.framesPerSecond = static_cast<double>(t.denominator) / t.numerator;
    }
    auto decoder = V4L2FrameDecoder::make(pixelFormat_, result.width, result.height);
    if (!decoder) return std::unexpected(decoder.error());
    decoder_ = std::move(*decoder);

    v4l2_requestbuffers buffers{};
    buffers.count = kBufferCount;
    buffers.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffers.memory = V4L2_MEMORY_MMAP;
    if (device_.ioctl(fd_, VIDIOC_REQBUFS, &buffers) < 0 || buffers.count == 0) {
      return std::unexpected(CameraError(CameraError::Kind::streamFailed, systemError()));
    }
    for (unsigned i = 0; i < buffers.count; ++i) {
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      buffer.index = i;
      if (device_.ioctl(fd_, VIDIOC_QUERYBUF, &buffer) < 0) {
        return std::unexpected(CameraError(CameraError::Kind::streamFailed, systemError()));
      }
      Mapping mapping{device_.mmap(buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset),
                      buffer.length};
      if (mapping.start == MAP_FAILED)
        return std::unexpected(CameraError(CameraError::Kind::streamFailed, systemError()));
      mappings_.push_back(mapping);
      if (device_.ioctl(fd_, VIDIOC_QBUF, &buffer) < 0) {
        return std::unexpected(CameraError(CameraError::Kind::streamFailed, systemError()));
      }
    }
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (device_.ioctl(fd_, VIDIOC_STREAMON, &type) < 0) {
      return std::unexpected(CameraError(CameraError::Kind::streamFailed, systemError()));
    }
    streaming_ = true;
    return result;
  }

  void run(std::stop_token stop, CameraFormat, FrameHandler onFrame, EndHandler onEnd) {
    int failures = 0;
    const auto lost = [&] {
      if (onEnd) onEnd(CameraError(CameraError::Kind::deviceLost));
    };
    while (!stop.stop_requested()) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = device_.poll(&p, 1, kPollMilliseconds);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return lost();
      if (ready == 0) continue;
      v4l2_buffer buffer{};
      buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      buffer.memory = V4L2_MEMORY_MMAP;
      if (device_.ioctl(fd_, VIDIOC_DQBUF, &buffer) < 0) {
        if (errno == EAGAIN) continue;
        if (errno == ENODEV || ++failures > kMaxDequeueFailures) return lost();
        continue;
      }
      failures = 0;
      const double hostTime =
          (buffer.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC
              ? static_cast<double>(buffer.timestamp.tv_sec) + buffer.timestamp.tv_usec / 1e6
              : hostClock().seconds();
      if (buffer.index < mappings_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const Mapping& m = mappings_[buffer.index];
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, m.length);
        auto picture = decoder_->decode({static_cast<const std::uint8_t*>(m.start), used}, bytesPerLine_);
        // A broken frame (a torn JPEG) is dropped; the next one decides.
        if (picture && onFrame) {
          onFrame(CameraFrame{std::make_shared<const PixelBuffer>(std::move(*picture)), hostTime});
        }
      }
      if (device_.ioctl(fd_, VIDIOC_QBUF, &buffer) < 0 && errno == ENODEV) return lost();
    }
  }

  // Under mutex_, on an open node: zoom to its minimum, pan and tilt to their defaults, each only
  // where the driver offers the control and lets it be set.
  void applyWidestView() {
    for (const auto& [id, toMinimum] :
         {std::pair{V4L2_CID_ZOOM_ABSOLUTE, true}, std::pair{V4L2_CID_PAN_ABSOLUTE, false},
          std::pair{V4L2_CID_TILT_ABSOLUTE, false}}) {
      v4l2_queryctrl query{};
      query.id = id;
      if (device_.ioctl(fd_, VIDIOC_QUERYCTRL, &query) < 0) continue;
      if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE))
        continue;
      v4l2_control control{};
      control.id = id;
      control.value = toMinimum ? query.minimum : query.default_value;
      device_.ioctl(fd_, VIDIOC_S_CTRL, &control);
    }
  }

  // Under mutex_, with no streaming thread.
  void release() {
    if (fd_ < 0) return;
    if (streaming_) {
      v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      device_.ioctl(fd_, VIDIOC_STREAMOFF, &type);
      streaming_ = false;
    }
    for (const Mapping& m : mappings_) device_.munmap(m.start, m.length);
    mappings_.clear();
    decoder_.reset();
    device_.close(fd_);
    fd_ = -1;
  }

  V4L2Device& device_;
  const std::filesystem::path path_;
  const CameraDeviceInfo info_;
  std::mutex mutex_;
  int fd_ = -1;
  bool streaming_ = false;
  bool widestView_ = false;
  std::uint32_t pixelFormat_ = 0;
  int bytesPerLine_ = 0;
  std::vector<Mapping> mappings_;
  std::unique_ptr<V4L2FrameDecoder> decoder_;
  std::jthread thread_;
};

class V4L2CameraDevices final : public CameraDevices {
 public:
  V4L2CameraDevices(std::string folder, V4L2Device& device) : folder_(std::move(folder)), device_(device) {}

  std::vector<CameraDeviceInfo> cameras() const override {
    std::vector<CameraDeviceInfo> infos;
    for (const Node& node : captureNodes(device_, folder_)) infos.push_back(node.info);
    return infos;
  }

  std::expected<std::unique_ptr<Camera>, CameraError> open(const std::string& uniqueID) const override {
    for (Node& node : captureNodes(device_, folder_)) {
      if (node.info.uniqueID == uniqueID) return std::make_unique<V4L2Camera>(device_, node.path, node.info);
    }
    return std::unexpected(CameraError(CameraError::Kind::deviceNotFound, uniqueID));
  }

 private:
  const std::string folder_;
  V4L2Device& device_;
};

}  // namespace

std::unique_ptr<CameraDevices> makeV4L2CameraDevices(std::string deviceFolder, V4L2Device& device) {
  return std::make_unique<V4L2CameraDevices>(std::move(deviceFolder), device);
}

std::unique_ptr<CameraDevices> makeV4L2CameraDevices(std::string deviceFolder) {
  return makeV4L2CameraDevices(std::move(deviceFolder), systemV4L2Device());
}

}  // namespace vx
