#pragma once
// What the vision module (vexmara-vision.so, with OpenCV, dlib and Tesseract) gives the program:
// the engines behind FaceDetector, HeadTurnEstimator and PersonSegmenter, the image descriptor and
// the text recogniser. The program loads it when a job first asks for one of them.

#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Util/NormalizedRect.h"
#include "platform/media/PixelBuffer.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/HeadTurnEstimator.h"
#include "platform/vision/ImageAnalysisError.h"
#include "platform/vision/ImageDescriptor.h"
#include "platform/vision/PersonSegmenter.h"
#include "platform/vision/TextRecognizer.h"

namespace vx::vision {

struct FaceDetector::Impl {
  virtual ~Impl() = default;
  virtual std::vector<NormalizedRect> faces(const PixelBuffer& picture) = 0;
};

struct HeadTurnEstimator::Impl {
  virtual ~Impl() = default;
  virtual std::optional<double> yaw(const PixelBuffer& picture, const NormalizedRect& face) = 0;
};

struct PersonSegmenter::Impl {
  virtual ~Impl() = default;
  virtual std::expected<std::optional<PersonMask>, ImageAnalysisError> segment(const PixelBuffer& picture) = 0;
};

struct VisionModule {
  static constexpr std::string_view kName = "vexmara-vision";
  static constexpr const char* kEntry = "vexmaraVisionModule";

  std::expected<std::unique_ptr<FaceDetector::Impl>, ImageAnalysisError> (*makeFaceDetector)();
  std::expected<std::unique_ptr<HeadTurnEstimator::Impl>, ImageAnalysisError> (*makeHeadTurnEstimator)();
  std::expected<std::unique_ptr<PersonSegmenter::Impl>, ImageAnalysisError> (*makePersonSegmenter)(
      PersonSegmenter::Detail detail);
  std::optional<ImageDescriptor> (*describe)(const PixelBuffer& picture);
  std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> (*makeTextRecognizer)();
};

// The module's engines.
std::expected<std::unique_ptr<FaceDetector::Impl>, ImageAnalysisError> makeOpenCVFaceDetector();
std::expected<std::unique_ptr<HeadTurnEstimator::Impl>, ImageAnalysisError> makeDlibHeadTurnEstimator();
std::expected<std::unique_ptr<PersonSegmenter::Impl>, ImageAnalysisError> makeOpenCVPersonSegmenter(
    PersonSegmenter::Detail detail);
std::optional<ImageDescriptor> describeWithOpenCV(const PixelBuffer& picture);

}  // namespace vx::vision

namespace vx {
std::expected<std::unique_ptr<TextRecognizer>, TextRecognitionError> makeTesseractTextRecognizer();
}  // namespace vx
