#include "platform/vision/FaceDetector.h"

#include "platform/vision/VisionModule.h"
#include "platform/vision/opencv/OpenCVSupport.h"

namespace vx::vision {

namespace {
struct OpenCVFaceDetector final : FaceDetector::Impl {
  explicit OpenCVFaceDetector(opencv::FaceCascade cascade) : cascade(std::move(cascade)) {}
  std::vector<NormalizedRect> faces(const PixelBuffer& picture) override;
  opencv::FaceCascade cascade;
};
}  // namespace

std::expected<std::unique_ptr<FaceDetector::Impl>, ImageAnalysisError> makeOpenCVFaceDetector() {
  auto cascade = opencv::FaceCascade::load();
  if (!cascade) return std::unexpected(ImageAnalysisError::modelMissing);
  return std::make_unique<OpenCVFaceDetector>(std::move(*cascade));
}

std::vector<NormalizedRect> OpenCVFaceDetector::faces(const PixelBuffer& picture) {
  if (!picture.isValid()) return {};
  std::vector<NormalizedRect> found;
  try {
    const cv::Mat grey = opencv::greyFitting(picture, FaceDetector::kSearchSide);
    for (const cv::Rect& face : cascade.detect(grey))
      found.push_back(opencv::normalized(face, grey.size()));
  } catch (const cv::Exception&) {
    return {};
  }
  return found;
}

}  // namespace vx::vision
