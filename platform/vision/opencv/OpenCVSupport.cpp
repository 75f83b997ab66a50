#include "platform/vision/opencv/OpenCVSupport.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace vx::vision::opencv {
namespace {

constexpr const char* kFaceCascadePath = "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt2.xml";
// The cascade's search: scale steps of 10 %, a face kept where at least this many neighbouring
// windows agree, and faces smaller than this share of the picture's shorter side (or than the
// cascade's own window) ignored. Small faces cost the most windows: a face a tenth of the picture's
// height is farther than a camera bubble's speaker sits.
constexpr double kScaleStep = 1.1;
constexpr int kMinNeighbours = 3;
constexpr int kCascadeWindow = 20;
constexpr double kLeastFaceShare = 0.1;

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
  const int least =
      std::max(kCascadeWindow, static_cast<int>(std::min(grey.cols, grey.rows) * kLeastFaceShare));
  classifier_.detectMultiScale(equalised, faces, kScaleStep, kMinNeighbours, 0, cv::Size(least, least));
  return faces;
}

std::vector<cv::Rect> FaceCascade::detectNear(const cv::Mat& grey, const cv::Rect& near) {
  const int margin = std::max(near.width, near.height);
  const cv::Rect area =
      cv::Rect(near.x - margin, near.y - margin, near.width + 2 * margin, near.height + 2 * margin) &
      cv::Rect(0, 0, grey.cols, grey.rows);
  if (area.width < kCascadeWindow || area.height < kCascadeWindow) return {};
  cv::Mat equalised;
  cv::equalizeHist(grey(area), equalised);
  const int side = std::max(near.width, near.height);
  const int least = std::max(kCascadeWindow, side * 2 / 3);
  const int most = std::max(least, side * 3 / 2);
  std::vector<cv::Rect> faces;
  classifier_.detectMultiScale(equalised, faces, kScaleStep, kMinNeighbours, 0, cv::Size(least, least),
                               cv::Size(most, most));
  for (cv::Rect& face : faces) face += area.tl();
  return faces;
}

}  // namespace vx::vision::opencv
