#pragma once
// The preview's two reused pictures: the render thread writes the back one while the main thread
// paints the front one, and a finished picture becomes the front one under a short lock, so that
// neither side ever copies a whole picture or sees half of one.

#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/media/PixelBuffer.h"

namespace vx {

class PreviewImages {
 public:
  // The picture filled next; only on the one thread that publishes.
  PixelBuffer& back() { return buffers_[1 - front_]; }
  // Counts clear() calls; a picture begun before one is not published.
  std::uint64_t epoch() const {
    std::lock_guard lock(mutex_);
    return epoch_;
  }
  // Makes the back picture the newest; returns its serial number (1 for the first), or 0 when
  // the pictures were cleared since `epoch` was read.
  std::uint64_t publish(std::uint64_t epoch) {
    std::lock_guard lock(mutex_);
    if (epoch != epoch_) return 0;
    front_ = 1 - front_;
    hasFront_ = true;
    return ++serial_;
  }
  // Forgets both pictures (their memory stays for reuse).
  void clear() {
    std::lock_guard lock(mutex_);
    hasFront_ = false;
    ++epoch_;
  }
  bool withFront(const std::function<void(const PixelBuffer&)>& use) const {
    std::lock_guard lock(mutex_);
    if (!hasFront_) return false;
    use(buffers_[front_]);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  PixelBuffer buffers_[2];
  int front_ = 0;
  bool hasFront_ = false;
  std::uint64_t serial_ = 0;
  std::uint64_t epoch_ = 0;
};

}  // namespace vx
