#pragma once
// How far a face is turned away from the camera, from the 68 facial landmarks of dlib's shape
// predictor (the model shipped in libdlib-data) fitted to a generic 3D face with OpenCV's solvePnP.
// Only the turn (yaw) is estimated. The tilt (pitch) is not: with a generic face the fit puts the
// nose's depth at a fixed guess, and on test faces that nod up and down the tilt it gave did not
// follow the nod, so no tilt is reported rather than a wrong one. One estimator serves one thread at a
// time.

#include <expected>
#include <memory>
#include <optional>

#include "core/Util/NormalizedRect.h"
#include "platform/media/PixelBuffer.h"
#include "platform/vision/ImageAnalysisError.h"

namespace vx::vision {

class HeadTurnEstimator {
 public:
  // Fails with `modelMissing` when the landmark model cannot be read (it takes about a second).
  static std::expected<std::unique_ptr<HeadTurnEstimator>, ImageAnalysisError> make();
  HeadTurnEstimator(const HeadTurnEstimator&) = delete;
  HeadTurnEstimator& operator=(const HeadTurnEstimator&) = delete;
  ~HeadTurnEstimator();

  // The turn in radians of the face found at `face` (fractions of `picture`, top-left origin): 0
  // facing the camera, positive turned towards the picture's right (the person's left). Nothing
  // when the landmarks do not fit a face.
  std::optional<double> yaw(const PixelBuffer& picture, const NormalizedRect& face);

  // What the vision module makes for it (platform/vision/VisionModule.h).
  struct Impl;

 private:
  explicit HeadTurnEstimator(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx::vision
