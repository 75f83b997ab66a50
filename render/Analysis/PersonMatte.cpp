#include "render/Analysis/PersonMatte.h"

#include "platform/vision/PersonSegmenter.h"
#include "render/Analysis/SegmentingPersonMatte.h"

namespace vx {

std::shared_ptr<PersonMatte> PersonMatte::make(Quality quality) {
  using vision::PersonSegmenter;
  // A segmenter that cannot load its face model fails every frame, so the camera shows uncut.
  std::shared_ptr<PersonSegmenter> segmenter;
  if (auto made = PersonSegmenter::make(quality == Quality::fast ? PersonSegmenter::Detail::fast
                                                                 : PersonSegmenter::Detail::accurate)) {
    segmenter = std::move(*made);
  }
  return std::make_shared<SegmentingPersonMatte>(
      [segmenter](
          const PixelBuffer& frame) -> std::expected<std::optional<MatteBuffer>, vision::ImageAnalysisError> {
        if (!segmenter) return std::unexpected(vision::ImageAnalysisError::modelMissing);
        auto mask = segmenter->segment(frame);
        if (!mask) return std::unexpected(mask.error());
        if (!*mask) return std::nullopt;
        const int width = (*mask)->width;
        return MatteBuffer{MatteBuffer::Format::oneComponent8, width, (*mask)->height, width,
                           std::move((*mask)->coverage)};
      });
}

}  // namespace vx
