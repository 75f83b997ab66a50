#include "render/GPU/PixelBufferPool.h"

namespace vx {

namespace {
// Larger than any export size; a bound against a size read from a damaged file.
constexpr std::int64_t kMaxSide = 16384;
}  // namespace

std::unique_ptr<PixelBufferPool> PixelBufferPool::make(Size2 size, int minimumCount) {
  if (size.width < 1 || size.height < 1 || size.width > kMaxSide || size.height > kMaxSide) return nullptr;
  auto shelf = std::make_shared<Shelf>();
  for (int i = 0; i < minimumCount; ++i) {
    shelf->idle.push_back(std::make_unique<PixelBuffer>(PixelBuffer::make(static_cast<int>(size.width), static_cast<int>(size.height))));
  }
  return std::unique_ptr<PixelBufferPool>(new PixelBufferPool(size, std::move(shelf)));
}

std::shared_ptr<PixelBuffer> PixelBufferPool::dequeue() {
  std::unique_ptr<PixelBuffer> buffer;
  {
    std::lock_guard lock(shelf_->mutex);
    if (!shelf_->idle.empty()) {
      buffer = std::move(shelf_->idle.back());
      shelf_->idle.pop_back();
    }
  }
  if (!buffer) {
    buffer = std::make_unique<PixelBuffer>(PixelBuffer::make(static_cast<int>(size_.width), static_cast<int>(size_.height)));
  }
  // The shelf outlives the pool while buffers are out; a returned buffer goes back to it.
  std::weak_ptr<Shelf> shelf = shelf_;
  return std::shared_ptr<PixelBuffer>(buffer.release(), [shelf](PixelBuffer* returned) {
    std::unique_ptr<PixelBuffer> owned(returned);
    if (auto home = shelf.lock()) {
      std::lock_guard lock(home->mutex);
      home->idle.push_back(std::move(owned));
    }
  });
}

}  // namespace vx
