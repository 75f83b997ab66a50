#pragma once
// The person matte over one segmentation function, with a one-frame cache: the very same frame
// object asked for again gets its mask without a second segmentation, while an equal copy in
// another object is segmented again. Calls are serialised by a lock, the segmentation included, so
// one matte never runs two segmentations at once.

#include <expected>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/vision/ImageAnalysisError.h"
#include "render/Analysis/PersonMatte.h"

namespace vx {

class SegmentingPersonMatte final : public PersonMatte {
 public:
  // One segmentation of a frame: the mask, nothing when no person is found, or a failure.
  using Segmentation = std::function<std::expected<std::optional<MatteBuffer>, vision::ImageAnalysisError>(
      const PixelBuffer&)>;

  explicit SegmentingPersonMatte(Segmentation segmentation) : segmentation_(std::move(segmentation)) {}

  // A failed segmentation gives nothing and leaves the cache as it was; a frame without a person
  // is cached as having no mask, so asking for it again segments it again.
  std::shared_ptr<const MatteBuffer> matte(const std::shared_ptr<const PixelBuffer>& frame) override;

 private:
  Segmentation segmentation_;
  std::mutex lock_;
  std::shared_ptr<const PixelBuffer> cachedFor_;
  std::shared_ptr<const MatteBuffer> cached_;
};

}  // namespace vx
