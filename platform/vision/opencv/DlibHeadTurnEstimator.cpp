// The only file that includes dlib: its headers are large and slow to compile.
#include "platform/vision/HeadTurnEstimator.h"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <opencv2/calib3d.hpp>

#include <array>
#include <cmath>

#include "platform/vision/VisionModule.h"
#include "platform/vision/opencv/OpenCVSupport.h"

namespace vx::vision {
namespace {

constexpr const char* kLandmarkModelPath = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
// Landmarks are placed on the picture scaled to fit this many pixels: finer than the face search,
// since the turn comes from a few pixels' shift of the nose.
constexpr int kLandmarkSide = 640;

// Landmarks of the 68-point scheme used for the fit, and where they sit on a generic face (units of
// about 0.2 mm, camera axes: x to the picture's right, y down, z away from the camera; the nose tip at
// the origin): nose tip, top of the nose, outer corners of the eyes, corners of the mouth.
constexpr std::array<int, 6> kLandmarks = {30, 27, 36, 45, 48, 54};
const std::array<cv::Point3d, 6> kGenericFace = {
    {{0, 0, 0}, {0, -160, 90}, {-225, -170, 135}, {225, -170, 135}, {-150, 150, 125}, {150, 150, 125}}};
// Distance between the outer eye corners on the generic face, for the first guess of its depth.
constexpr double kGenericEyeSpan = 450;

}  // namespace

namespace {
struct DlibHeadTurnEstimator final : HeadTurnEstimator::Impl {
  std::optional<double> yaw(const PixelBuffer& picture, const NormalizedRect& face) override;
  dlib::shape_predictor predictor;
};
}  // namespace

std::expected<std::unique_ptr<HeadTurnEstimator::Impl>, ImageAnalysisError> makeDlibHeadTurnEstimator() {
  auto impl = std::make_unique<DlibHeadTurnEstimator>();
  try {
    dlib::deserialize(kLandmarkModelPath) >> impl->predictor;
  } catch (const std::exception&) {
    return std::unexpected(ImageAnalysisError::modelMissing);
  }
  return impl;
}

std::optional<double> DlibHeadTurnEstimator::yaw(const PixelBuffer& picture, const NormalizedRect& face) {
  if (!picture.isValid() || !(face.width > 0) || !(face.height > 0)) return std::nullopt;
  try {
    const cv::Mat grey = opencv::greyFitting(picture, kLandmarkSide);
    const dlib::cv_image<unsigned char> image(grey);
    const auto left = static_cast<long>(std::lround(face.x * grey.cols));
    const auto top = static_cast<long>(std::lround(face.y * grey.rows));
    const auto right = static_cast<long>(std::lround((face.x + face.width) * grey.cols)) - 1;
    const auto bottom = static_cast<long>(std::lround((face.y + face.height) * grey.rows)) - 1;
    const dlib::full_object_detection shape =
        predictor(image, dlib::rectangle(left, top, right, bottom));
    if (shape.num_parts() != 68) return std::nullopt;

    std::vector<cv::Point2d> points;
    for (int index : kLandmarks) points.emplace_back(shape.part(index).x(), shape.part(index).y());
    const std::vector<cv::Point3d> model(kGenericFace.begin(), kGenericFace.end());
    // A pinhole camera with a field of view of about 53° across the picture.
    const double focal = grey.cols;
    const cv::Mat camera =
        (cv::Mat_<double>(3, 3) << focal, 0, grey.cols / 2.0, 0, focal, grey.rows / 2.0, 0, 0, 1);
    // Started facing the camera at the depth the eye span gives; without a start the fit may settle
    // on the face seen from behind.
    const double eyeSpan = cv::norm(points[3] - points[2]);
    if (!(eyeSpan > 1)) return std::nullopt;
    const double scale = kGenericEyeSpan / eyeSpan;
    cv::Mat rotation = cv::Mat::zeros(3, 1, CV_64F);
    cv::Mat translation = (cv::Mat_<double>(3, 1) << (points[0].x - grey.cols / 2.0) * scale,
                           (points[0].y - grey.rows / 2.0) * scale, focal * scale);
    if (!cv::solvePnP(model, points, camera, cv::noArray(), rotation, translation, true,
                      cv::SOLVEPNP_ITERATIVE)) {
      return std::nullopt;
    }
    cv::Mat matrix;
    cv::Rodrigues(rotation, matrix);
    // The turn about the vertical axis: the face's forward direction (−z of the model) swings to
    // the picture's right as the yaw grows.
    const double yaw = std::asin(std::clamp(matrix.at<double>(2, 0), -1.0, 1.0));
    if (!std::isfinite(yaw)) return std::nullopt;
    return yaw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vx::vision
