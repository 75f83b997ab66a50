#include "platform/vision/opencv/OpenCVSupport.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace vx::vision::opencv {
namespace {

constexpr const char* kFaceCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml";
// The cascade's search: scale steps of 10 %, a face kept where at least this many neighbouring
// windows agree, and faces smaller than this many pixels ignored.
constexpr double kScaleStep = 1.1;
constexpr int kMinNeighbours = 3;
constexpr int kMinFaceSide = 20;

cv::Mat fitting(const PixelBuffer& picture, int maxSide, int conversion) {
  const cv::Mat source = view(picture);
  const int longer = std::max(picture.width, picture.height);
  cv::Mat scaled;
  if (longer > maxSide) {
    const double scale = static_cast<double>(maxSide) / longer;
    const cv::Size size(std::max(1, static_cast<int>(picture.width * scale + 0.5)),
                        std::max(1, static_cast<int>(picture.height * scale + 0.5)));
    cv::resize(source, scaled, size, 0, 0, cv::INTER_AREA);
  } else {
    scaled = source;
  }
  cv::Mat converted;
  cv::cvtColor(scaled, converted, conversion);
  return converted;
}

}  // namespace

cv::Mat view(const PixelBuffer& picture) {
  return cv::Mat(picture.height, picture.width, CV_8UC4, const_cast<std::uint8_t*>(picture.bytes.data()),
                 static_cast<std::size_t>(picture.bytesPerRow));
}

cv::Mat greyFitting(const PixelBuffer& picture, int maxSide) {
  return fitting(picture, maxSide, cv::COLOR_BGRA2GRAY);
}

cv::Mat colourFitting(const PixelBuffer& picture, int maxSide) {
  return fitting(picture, maxSide, cv::COLOR_BGRA2BGR);
}

NormalizedRect normalized(const cv::Rect& rect, cv::Size size) {
  const double w = size.width, h = size.height;
  return {rect.x / w, rect.y / h, rect.width / w, rect.height / h};
}

std::optional<FaceCascade> FaceCascade::load() {
  FaceCascade cascade;
  try {
    if (!cascade.classifier_.load(kFaceCascadePath)) return std::nullopt;
  } catch (const cv::Exception&) {
    return std::nullopt;
  }
  return cascade;
}

std::vector<cv::Rect> FaceCascade::detect(const cv::Mat& grey) {
  cv::Mat equalised;
  cv::equalizeHist(grey, equalised);
  std::vector<cv::Rect> faces;
  classifier_.detectMultiScale(equalised, faces, kScaleStep, kMinNeighbours, 0,
                               cv::Size(kMinFaceSide, kMinFaceSide));
  return faces;
}

}  // namespace vx::vision::opencv
