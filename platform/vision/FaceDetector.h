#pragma once
// Frontal faces in a picture, found with the Haar cascade that the OpenCV data package ships. One
// detector serves one thread at a time.

#include <expected>
#include <memory>
#include <vector>

#include "core/Util/NormalizedRect.h"
#include "platform/media/PixelBuffer.h"
#include "platform/vision/ImageAnalysisError.h"

namespace vx::vision {

class FaceDetector {
 public:
  // Fails with `modelMissing` when the cascade file cannot be read.
  static std::expected<std::unique_ptr<FaceDetector>, ImageAnalysisError> make();
  FaceDetector(const FaceDetector&) = delete;
  FaceDetector& operator=(const FaceDetector&) = delete;
  ~FaceDetector();

  // The faces in `picture` (BGRA) as fractions of the picture, top-left origin, in the order the
  // cascade reports them. Pictures are searched at no more than `kSearchSide` pixels on their
  // longer side, for faces of at least a tenth of the shorter side: a speaker in a camera picture,
  // not a crowd. Empty for an invalid picture.
  std::vector<NormalizedRect> faces(const PixelBuffer& picture);

  // A face of a tenth of the picture is still twice the cascade's window at this size, and the
  // search costs a quarter of one at 640 pixels.
  static constexpr int kSearchSide = 320;

  // What the vision module makes for it (platform/vision/VisionModule.h).
  struct Impl;

 private:
  explicit FaceDetector(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::vision
