#pragma once
// Frames of one size for a grabber to fill. A frame handed on may still wait in the encoder's queue
// or be kept as the last picture, so a buffer is filled again only once nobody else holds it.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/media/PixelBuffer.h"

namespace vx {

class PixelBufferPool {
 public:
  PixelBufferPool(int width, int height, std::size_t capacity)
      : width_(width), height_(height), capacity_(capacity) {}

  // A buffer that no one else holds, its bytes left from earlier frames; nothing when memory runs
  // out. Called from one thread at a time; the frames it gave may be let go on any thread. Holders
  // must own their frame (no weak_ptr), or a buffer seen free could be taken back from under us.
  std::shared_ptr<PixelBuffer> take();

 private:
  const int width_;
  const int height_;
  const std::size_t capacity_;
  std::vector<std::shared_ptr<PixelBuffer>> buffers_;
  // Which held buffer a new one replaces once the pool is full.
  std::size_t nextReplaced_ = 0;
};

}  // namespace vx
