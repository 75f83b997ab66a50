#pragma once
// An approximate cut-out of the person in a camera picture. No trained person-segmentation model is
// packaged for this system, so the person is grown from the largest frontal face: a head-and-
// shoulders outline around the face seeds OpenCV's GrabCut, which follows the colour edges of hair,
// neck and shoulders; the result is feathered. It suits a speaker facing the camera; a picture
// without a detectable face has no cut-out. A segmenter follows one stream of frames: it looks for
// the speaker near where they were in the frame before and keeps the colours it learnt of them and
// of the background, which makes later frames cheaper. One segmenter serves one thread at a time.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/PixelBuffer.h"
#include "platform/vision/ImageAnalysisError.h"

namespace vx::vision {

// Coverage of the person per pixel, 0 (background) to 255 (person), rows top to bottom without
// padding. It may be smaller than the picture; it covers the whole picture.
struct PersonMask {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> coverage;
  bool operator==(const PersonMask&) const = default;
};

class PersonSegmenter {
 public:
  // `fast` works on a smaller picture with one refinement round; `accurate` on a larger one with
  // more rounds.
  enum class Detail { fast, accurate };

  // Fails with `modelMissing` when the face cascade cannot be read.
  static std::expected<std::unique_ptr<PersonSegmenter>, ImageAnalysisError> make(Detail detail);
  PersonSegmenter(const PersonSegmenter&) = delete;
  PersonSegmenter& operator=(const PersonSegmenter&) = delete;
  ~PersonSegmenter();

  // The person around the largest face of `picture` (BGRA); nothing when no face is found, and
  // `invalidPicture` for a picture without pixels.
  std::expected<std::optional<PersonMask>, ImageAnalysisError> segment(const PixelBuffer& picture);

  // The longer side of the mask for each detail.
  static constexpr int kFastSide = 224;
  static constexpr int kAccurateSide = 384;

  // What the vision module makes for it (platform/vision/VisionModule.h).
  struct Impl;

 private:
  explicit PersonSegmenter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::vision
