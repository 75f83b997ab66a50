#pragma once
// Pictures as OpenCV matrices and the face cascade, for the OpenCV backend's own .cpp files only.

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <optional>
#include <vector>

#include "core/Util/NormalizedRect.h"
#include "platform/media/PixelBuffer.h"

namespace vx::vision::opencv {

// The picture's pixels without a copy (4 channels, blue first); valid while `picture` lives.
cv::Mat view(const PixelBuffer& picture);

// The picture scaled down (never up) to fit within `maxSide` pixels on its longer side, as grey or
// as 3-channel BGR.
cv::Mat greyFitting(const PixelBuffer& picture, int maxSide);
cv::Mat colourFitting(const PixelBuffer& picture, int maxSide);

// `rect` of a picture of `size`, as fractions of it.
NormalizedRect normalized(const cv::Rect& rect, cv::Size size);

// The frontal-face cascade of the OpenCV data package.
class FaceCascade {
 public:
  // Nothing when the model file is missing or unreadable.
  static std::optional<FaceCascade> load();

  // Faces in an 8-bit grey picture, in the cascade's order.
  std::vector<cv::Rect> detect(const cv::Mat& grey);
  // Faces of about the size of `near` (two thirds to one and a half times) around it, in the
  // picture's coordinates: the face of the frame before, looked for again at a fraction of the cost.
  std::vector<cv::Rect> detectNear(const cv::Mat& grey, const cv::Rect& near);

 private:
  cv::CascadeClassifier classifier_;
};

}  // namespace vx::vision::opencv
