#pragma once
// The person cut out of camera frames, for the camera's cut-out look: a one-channel mask per frame
// that GLRenderer::maskTexture turns into the frame's camera matte. The preview loader and the
// exporter each own one per stream of frames.
//
// The mask made by make() is approximate: no trained person-segmentation model is packaged for
// this system, so the person is grown from the largest frontal face in the frame (see
// vision::PersonSegmenter). A frame without a detectable face gets no mask, and the camera is then
// drawn as it is, without the cut-out.

#include <memory>

#include "platform/media/PixelBuffer.h"
#include "render/GPU/MatteBuffer.h"

namespace vx {

class PersonMatte {
 public:
  enum class Quality { fast, accurate };

  // The approximate matte: `fast` for the preview, `accurate` for export.
  static std::shared_ptr<PersonMatte> make(Quality quality);

  virtual ~PersonMatte() = default;

  // The mask of `frame` (oneComponent8), or nothing: no person found, the segmentation failed, or
  // no frame. Never throws; may be called from any thread.
  virtual std::shared_ptr<const MatteBuffer> matte(const std::shared_ptr<const PixelBuffer>& frame) = 0;
};

}  // namespace vx
