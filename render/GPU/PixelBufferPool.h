#pragma once
// Reusable BGRA pixel buffers of one size, shared by reference count: a buffer handed out returns
// to the pool when its last holder lets go, so export frames do not allocate once warm.

#include <memory>
#include <mutex>
#include <vector>

#include "core/Util/Size2.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class PixelBufferPool {
 public:
  // Keeps at least `minimumCount` buffers ready; nothing for a size with a side below 1.
  static std::unique_ptr<PixelBufferPool> make(Size2 size, int minimumCount = 4);

  Size2 size() const { return size_; }
  // A buffer of the pool's size (contents left from its last use).
  std::shared_ptr<PixelBuffer> dequeue();

 private:
  struct Shelf {
    std::mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> idle;
  };
  PixelBufferPool(Size2 size, std::shared_ptr<Shelf> shelf) : size_(size), shelf_(std::move(shelf)) {}

  Size2 size_;
  std::shared_ptr<Shelf> shelf_;
};

}  // namespace vx
