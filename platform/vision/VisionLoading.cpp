// The vision classes over the vision module, which the first of them to be made loads: OpenCV,
// dlib and Tesseract (with what they bring: BLAS, LAPACK, TBB, protobuf) stay out of every process
// until a job analyses a picture.

#include "platform/module/Modules.h"
#include "platform/vision/VisionModule.h"

namespace vx::vision {

namespace {
std::expected<const VisionModule*, ModuleError> module() {
  return Modules::loaded<VisionModule>();
}
}  // namespace

std::expected<std::unique_ptr<FaceDetector>, ImageAnalysisError> FaceDetector::make() {
  const auto vision = module();
  if (!vision) return std::unexpected(ImageAnalysisError::modelMissing);
  auto engine = (*vision)->makeFaceDetector();
  if (!engine) return std::unexpected(engine.error());
  return std::unique_ptr<FaceDetector>(new FaceDetector(std::move(*engine)));
}
FaceDetector::FaceDetector(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FaceDetector::~FaceDetector() = default;
std::vector<NormalizedRect> FaceDetector::faces(const PixelBuffer& picture) { return impl_->faces(picture); }

std::expected<std::unique_ptr<HeadTurnEstimator>, ImageAnalysisError> HeadTurnEstimator::make() {
  const auto vision = module();
  if (!vision) return std::unexpected(ImageAnalysisError::modelMissing);
  auto engine = (*vision)->makeHeadTurnEstimator();
  if (!engine) return std::unexpected(engine.error());
  return std::unique_ptr<HeadTurnEstimator>(new HeadTurnEstimator(std::move(*engine)));
}
HeadTurnEstimator::HeadTurnEstimator(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
HeadTurnEstimator::~HeadTurnEstimator() = default;
std::optional<double> HeadTurnEstimator::yaw(const PixelBuffer& picture, const NormalizedRect& face) {
  return impl_->yaw(picture, face);
}

std::expected<std::unique_ptr<PersonSegmenter>, ImageAnalysisError> PersonSegmenter::make(Detail detail) {
  const auto vision = module();
  if (!vision) return std::unexpected(ImageAnalysisError::modelMissing);
  auto engine = (*vision)->makePersonSegmenter(detail);
  if (!engine) return std::unexpected(engine.error());
  return std::unique_ptr<PersonSegmenter>(new PersonSegmenter(std::move(*engine)));
}
PersonSegmenter::PersonSegmenter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PersonSegmenter::~PersonSegmenter() = default;
std::expected<std::optional<PersonMask>, ImageAnalysisError> PersonSegmenter::segment(const PixelBuffer& picture) {
  return impl_->segment(picture);
}

std::optional<ImageDescriptor> ImageDescriptor::of(const PixelBuffer& picture) {
  const auto vision = module();
  if (!vision) return std::nullopt;
  return (*vision)->describe(picture);
}

}  // namespace vx::vision

namespace vx {

std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> makeTextRecognizer() {
  const auto vision = vision::module();
  if (!vision) return std::unexpected(TextRecognitionError(TextRecognitionError::Kind::modelUnavailable));
  return (*vision)->makeTextRecognizer();
}

}  // namespace vx
