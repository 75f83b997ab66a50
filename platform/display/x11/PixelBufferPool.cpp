#include "platform/display/x11/PixelBufferPool.h"

#include <atomic>
#include <new>

namespace vx {

std::shared_ptr<PixelBuffer> PixelBufferPool::take() {
  for (const auto& buffer : buffers_) {
    if (buffer.use_count() != 1) continue;
    // use_count() is a relaxed load; the fence orders the last holder's reads of the pixels (before
    // its release decrement) ahead of our writes.
    std::atomic_thread_fence(std::memory_order_acquire);
    return buffer;
  }
  std::shared_ptr<PixelBuffer> fresh;
  try {
    fresh = std::make_shared<PixelBuffer>(PixelBuffer::make(width_, height_));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (buffers_.size() < capacity_) {
    buffers_.push_back(fresh);
  } else if (capacity_ > 0) {
    // Every buffer is held elsewhere: one of them stays with its holders and leaves the pool.
    buffers_[nextReplaced_] = fresh;
    nextReplaced_ = (nextReplaced_ + 1) % capacity_;
  }
  return fresh;
}

}  // namespace vx
