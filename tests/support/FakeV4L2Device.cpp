#include "tests/support/FakeV4L2Device.h"

#include <sys/mman.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace vx {

namespace {

// Where each buffer lies in the node's mapping space, as QUERYBUF reports it.
constexpr std::uint32_t kOffsetStep = 0x10000;
// More buffers than this are never handed out, as drivers cap them.
constexpr std::uint32_t kMaxBuffers = 32;

template <std::size_t N>
void copyName(std::uint8_t (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::uint32_t bytesPerLine(std::uint32_t pixelFormat, std::uint32_t width) {
  return pixelFormat == V4L2_PIX_FMT_YUYV ? width * 2 : 0;
}

v4l2_fract intervalOf(double framesPerSecond) {
  return {1000, static_cast<std::uint32_t>(std::lround(framesPerSecond * 1000))};
}

}  // namespace

FakeV4L2Device::FakeV4L2Device(std::vector<V4L2Offer> offers, std::string card, std::string bus)
    : offers_(std::move(offers)), card_(std::move(card)), bus_(std::move(bus)) {}

int FakeV4L2Device::fail(int error) const {
  errno = error;
  return -1;
}

int FakeV4L2Device::open(const char*, int) {
  std::lock_guard lock(mutex_);
  if (unplugged_) return fail(ENOENT);
  if (open_) return fail(EBUSY);
  open_ = true;
  return kFileDescriptor;
}

int FakeV4L2Device::close(int fd) {
  std::lock_guard lock(mutex_);
  if (fd != kFileDescriptor || !open_) return fail(EBADF);
  // Closing the node ends streaming and frees the buffers that are no longer mapped, as drivers do.
  open_ = false;
  streaming_ = false;
  queued_.clear();
  done_.clear();
  if (std::none_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.mapped; }))
    buffers_.clear();
  changed_.notify_all();
  return 0;
}

int FakeV4L2Device::ioctl(int fd, unsigned long request, void* argument) {
  std::lock_guard lock(mutex_);
  if (fd != kFileDescriptor || !open_) return fail(EBADF);
  if (unplugged_) return fail(ENODEV);
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& capability = *static_cast<v4l2_capability*>(argument);
      capability = {};
      copyName(capability.driver, "fake");
      copyName(capability.card, card_);
      copyName(capability.bus_info, bus_);
      capability.device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
      capability.capabilities = capability.device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT:
    case VIDIOC_ENUM_FRAMESIZES:
    case VIDIOC_ENUM_FRAMEINTERVALS:
      return queryFormats(request, argument);
    case VIDIOC_S_FMT:
      return setFormat(*static_cast<v4l2_format*>(argument));
    case VIDIOC_S_PARM: {
      auto& parameters = *static_cast<v4l2_streamparm*>(argument);
      if (parameters.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !format_) return fail(EINVAL);
      const v4l2_fract asked = parameters.parm.capture.timeperframe;
      const double wanted =
          asked.numerator > 0 ? static_cast<double>(asked.denominator) / asked.numerator : 0;
      // The rate of this size nearest the one asked for.
      std::optional<double> best;
      for (const V4L2Offer& offer : offers_) {
        if (offer.pixelFormat != format_->pixelformat || offer.width != static_cast<int>(format_->width) ||
            offer.height != static_cast<int>(format_->height))
          continue;
        if (!best || std::abs(offer.framesPerSecond - wanted) < std::abs(*best - wanted))
          best = offer.framesPerSecond;
      }
      if (!best) return fail(EINVAL);
      interval_ = intervalOf(*best);
      parameters.parm.capture.timeperframe = *interval_;
      return 0;
    }
    case VIDIOC_QUERYCTRL:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL:
      return controlRequest(request, argument);
    case VIDIOC_REQBUFS:
      return requestBuffers(*static_cast<v4l2_requestbuffers*>(argument));
    case VIDIOC_QUERYBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(argument);
      if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= buffers_.size()) return fail(EINVAL);
      buffer.length = static_cast<std::uint32_t>(buffers_[buffer.index].memory.size());
      buffer.m.offset = buffer.index * kOffsetStep;
      buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
      return 0;
    }
    case VIDIOC_QBUF:
      return queueBuffer(*static_cast<const v4l2_buffer*>(argument));
    case VIDIOC_DQBUF:
      return dequeueBuffer(*static_cast<v4l2_buffer*>(argument));
    case VIDIOC_STREAMON:
      if (buffers_.empty()) return fail(EINVAL);
      streaming_ = true;
      return 0;
    case VIDIOC_STREAMOFF:
      streaming_ = false;
      queued_.clear();
      done_.clear();
      return 0;
    default:
      return fail(ENOTTY);
  }
}

int FakeV4L2Device::controlRequest(unsigned long request, void* argument) {
  const std::uint32_t id = request == VIDIOC_QUERYCTRL ? static_cast<v4l2_queryctrl*>(argument)->id
                                                       : static_cast<v4l2_control*>(argument)->id;
  const auto found =
      std::find_if(controls_.begin(), controls_.end(), [&](const Control& c) { return c.id == id; });
  if (found == controls_.end()) return fail(EINVAL);
  if (request == VIDIOC_QUERYCTRL) {
    auto& query = *static_cast<v4l2_queryctrl*>(argument);
    query = {};
    query.id = id;
    query.type = V4L2_CTRL_TYPE_INTEGER;
    query.minimum = found->minimum;
    query.maximum = found->maximum;
    query.step = 1;
    query.default_value = found->defaultValue;
    return 0;
  }
  auto& control = *static_cast<v4l2_control*>(argument);
  if (request == VIDIOC_G_CTRL) {
    control.value = found->value;
    return 0;
  }
  if (control.value < found->minimum || control.value > found->maximum) return fail(ERANGE);
  found->value = control.value;
  return 0;
}

void FakeV4L2Device::offerControl(std::uint32_t id, std::int32_t minimum, std::int32_t maximum,
                                  std::int32_t defaultValue, std::int32_t value) {
  std::lock_guard lock(mutex_);
  controls_.push_back({id, minimum, maximum, defaultValue, value});
}

std::optional<std::int32_t> FakeV4L2Device::control(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  for (const Control& c : controls_) {
    if (c.id == id) return c.value;
  }
  return std::nullopt;
}

int FakeV4L2Device::queryFormats(unsigned long request, void* argument) const {
  std::vector<std::uint32_t> formats;
  for (const V4L2Offer& offer : offers_) {
    if (std::find(formats.begin(), formats.end(), offer.pixelFormat) == formats.end())
      formats.push_back(offer.pixelFormat);
  }
  if (request == VIDIOC_ENUM_FMT) {
    auto& format = *static_cast<v4l2_fmtdesc*>(argument);
    if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= formats.size()) return fail(EINVAL);
    format.pixelformat = formats[format.index];
    return 0;
  }
  if (request == VIDIOC_ENUM_FRAMESIZES) {
    auto& size = *static_cast<v4l2_frmsizeenum*>(argument);
    std::vector<std::pair<int, int>> sizes;
    for (const V4L2Offer& offer : offers_) {
      const std::pair<int, int> s{offer.width, offer.height};
      if (offer.pixelFormat == size.pixel_format && std::find(sizes.begin(), sizes.end(), s) == sizes.end())
        sizes.push_back(s);
    }
    if (size.index >= sizes.size()) return fail(EINVAL);
    size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    size.discrete.width = static_cast<std::uint32_t>(sizes[size.index].first);
    size.discrete.height = static_cast<std::uint32_t>(sizes[size.index].second);
    return 0;
  }
  auto& interval = *static_cast<v4l2_frmivalenum*>(argument);
  std::vector<double> rates;
  for (const V4L2Offer& offer : offers_) {
    if (offer.pixelFormat == interval.pixel_format && offer.width == static_cast<int>(interval.width) &&
        offer.height == static_cast<int>(interval.height))
      rates.push_back(offer.framesPerSecond);
  }
  if (interval.index >= rates.size()) return fail(EINVAL);
  interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
  interval.discrete = intervalOf(rates[interval.index]);
  return 0;
}

int FakeV4L2Device::setFormat(v4l2_format& format) {
  if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || offers_.empty()) return fail(EINVAL);
  if (streaming_ || !buffers_.empty()) return fail(EBUSY);
  auto& pix = format.fmt.pix;
  // What was asked when it is offered; else the first size of that format; else the first offer.
  const V4L2Offer* chosen = nullptr;
  for (const V4L2Offer& offer : offers_) {
    if (offer.pixelFormat == pix.pixelformat && offer.width == static_cast<int>(pix.width) &&
        offer.height == static_cast<int>(pix.height)) {
      chosen = &offer;
      break;
    }
  }
  if (!chosen) {
    const auto sameFormat = std::find_if(
        offers_.begin(), offers_.end(), [&](const V4L2Offer& o) { return o.pixelFormat == pix.pixelformat; });
    chosen = sameFormat != offers_.end() ? &*sameFormat : &offers_.front();
  }
  pix.pixelformat = chosen->pixelFormat;
  pix.width = static_cast<std::uint32_t>(chosen->width);
  pix.height = static_cast<std::uint32_t>(chosen->height);
  pix.field = V4L2_FIELD_NONE;
  pix.bytesperline = bytesPerLine(pix.pixelformat, pix.width);
  pix.sizeimage = pix.width * pix.height * 2;
  format_ = pix;
  return 0;
}

int FakeV4L2Device::requestBuffers(v4l2_requestbuffers& request) {
  if (request.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || request.memory != V4L2_MEMORY_MMAP || !format_)
    return fail(EINVAL);
  if (streaming_ || std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.mapped; }))
    return fail(EBUSY);
  buffers_.clear();
  queued_.clear();
  done_.clear();
  request.count = std::min(request.count, kMaxBuffers);
  for (std::uint32_t i = 0; i < request.count; ++i) {
    buffers_.push_back(Buffer{.memory = std::vector<std::uint8_t>(format_->sizeimage)});
  }
  return 0;
}

int FakeV4L2Device::queueBuffer(const v4l2_buffer& buffer) {
  if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP ||
      buffer.index >= buffers_.size())
    return fail(EINVAL);
  const bool waiting = std::find(queued_.begin(), queued_.end(), buffer.index) != queued_.end() ||
                       std::find(done_.begin(), done_.end(), buffer.index) != done_.end();
  if (waiting) return fail(EINVAL);
  queued_.push_back(buffer.index);
  changed_.notify_all();
  return 0;
}

int FakeV4L2Device::dequeueBuffer(v4l2_buffer& buffer) {
  if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
  if (auto error = std::exchange(nextDequeueError_, std::nullopt)) return fail(*error);
  if (!streaming_) return fail(EINVAL);
  if (done_.empty()) return fail(EAGAIN);
  const std::uint32_t index = done_.front();
  done_.pop_front();
  const Buffer& filled = buffers_[index];
  buffer.index = index;
  buffer.bytesused = filled.bytesUsed;
  buffer.timestamp = filled.timestamp;
  buffer.flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | filled.flags;
  buffer.length = static_cast<std::uint32_t>(filled.memory.size());
  buffer.field = V4L2_FIELD_NONE;
  changed_.notify_all();
  return 0;
}

void* FakeV4L2Device::mmap(std::size_t length, int, int, int fd, off_t offset) {
  std::lock_guard lock(mutex_);
  if (fd != kFileDescriptor || !open_ || unplugged_) {
    errno = fd != kFileDescriptor || !open_ ? EBADF : ENODEV;
    return MAP_FAILED;
  }
  const auto index = static_cast<std::size_t>(offset) / kOffsetStep;
  if (offset % kOffsetStep != 0 || index >= buffers_.size() || length > buffers_[index].memory.size()) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  buffers_[index].mapped = true;
  return buffers_[index].memory.data();
}

int FakeV4L2Device::munmap(void* start, std::size_t) {
  std::lock_guard lock(mutex_);
  for (Buffer& buffer : buffers_) {
    if (buffer.mapped && buffer.memory.data() == start) {
      buffer.mapped = false;
      // Buffers of a closed node go with their last mapping.
      if (!open_ && std::none_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.mapped; }))
        buffers_.clear();
      return 0;
    }
  }
  return fail(EINVAL);
}

int FakeV4L2Device::poll(pollfd* fds, nfds_t count, int timeoutMilliseconds) {
  std::unique_lock lock(mutex_);
  const auto ready = [&] { return unplugged_ || !done_.empty() || !open_; };
  if (timeoutMilliseconds < 0)
    changed_.wait(lock, ready);
  else
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), ready);
  int answered = 0;
  for (nfds_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].fd != kFileDescriptor || !open_)
      fds[i].revents = POLLNVAL;
    else if (unplugged_)
      fds[i].revents = POLLERR;
    else if (!done_.empty())
      fds[i].revents = static_cast<short>(fds[i].events & POLLIN);
    if (fds[i].revents != 0) ++answered;
  }
  return answered;
}

bool FakeV4L2Device::deliver(std::span<const std::uint8_t> bytes, timeval timestamp,
                             std::uint32_t extraFlags) {
  std::lock_guard lock(mutex_);
  if (!streaming_ || unplugged_ || queued_.empty()) return false;
  const std::uint32_t index = queued_.front();
  queued_.pop_front();
  Buffer& buffer = buffers_[index];
  const std::size_t used = std::min(bytes.size(), buffer.memory.size());
  std::copy_n(bytes.begin(), used, buffer.memory.begin());
  buffer.bytesUsed = static_cast<std::uint32_t>(used);
  buffer.timestamp = timestamp;
  buffer.flags = extraFlags;
  done_.push_back(index);
  changed_.notify_all();
  return true;
}

void FakeV4L2Device::failNextDequeue(int error) {
  std::lock_guard lock(mutex_);
  nextDequeueError_ = error;
}

void FakeV4L2Device::unplug() {
  std::lock_guard lock(mutex_);
  unplugged_ = true;
  changed_.notify_all();
}

std::optional<v4l2_pix_format> FakeV4L2Device::format() const {
  std::lock_guard lock(mutex_);
  return format_;
}

std::optional<v4l2_fract> FakeV4L2Device::frameInterval() const {
  std::lock_guard lock(mutex_);
  return interval_;
}

std::size_t FakeV4L2Device::bufferCount() const {
  std::lock_guard lock(mutex_);
  return buffers_.size();
}

std::size_t FakeV4L2Device::queuedBuffers() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

std::size_t FakeV4L2Device::mappedBuffers() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.mapped; }));
}

bool FakeV4L2Device::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool FakeV4L2Device::isStreaming() const {
  std::lock_guard lock(mutex_);
  return streaming_;
}

bool FakeV4L2Device::waitForQueued(std::size_t count, int timeoutMilliseconds) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds),
                           [&] { return queued_.size() >= count; });
}

}  // namespace vx
