#include "render/Analysis/SegmentingPersonMatte.h"

namespace vx {

std::shared_ptr<const MatteBuffer> SegmentingPersonMatte::matte(
    const std::shared_ptr<const PixelBuffer>& frame) {
  if (!frame) return nullptr;
  const std::lock_guard hold(lock_);
  if (cachedFor_ == frame && cached_) return cached_;
  auto made = segmentation_(*frame);
  if (!made) return nullptr;
  cachedFor_ = frame;
  cached_ = *made ? std::make_shared<const MatteBuffer>(std::move(**made)) : nullptr;
  return cached_;
}

}  // namespace vx
