#include "platform/vision/FaceDetector.h"

#include "platform/vision/opencv/OpenCVSupport.h"

namespace vx::vision {

struct FaceDetector::Impl {
  opencv::FaceCascade cascade;
};

std::expected<std::unique_ptr<FaceDetector>, ImageAnalysisError> FaceDetector::make() {
  auto cascade = opencv::FaceCascade::load();
  if (!cascade) return std::unexpected(ImageAnalysisError::modelMissing);
  return std::unique_ptr<FaceDetector>(new FaceDetector(std::make_unique<Impl>(Impl{std::move(*cascade)})));
}

FaceDetector::FaceDetector(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FaceDetector::~FaceDetector() = default;

std::vector<NormalizedRect> FaceDetector::faces(const PixelBuffer& picture) {
  if (!picture.isValid()) return {};
  std::vector<NormalizedRect> found;
  try {
    const cv::Mat grey = opencv::greyFitting(picture, kSearchSide);
    for (const cv::Rect& face : impl_->cascade.detect(grey))
      found.push_back(opencv::normalized(face, grey.size()));
  } catch (const cv::Exception&) {
    return {};
  }
  return found;
}

}  // namespace vx::vision
