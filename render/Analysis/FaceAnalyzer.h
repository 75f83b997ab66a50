#pragma once
// The largest face in a camera movie at a fixed interval, for face tracking of the camera bubble
// and the camera director's choices. Faces are frontal faces found by OpenCV's Haar cascade
// (vision::FaceDetector, which says at what size pictures are searched). Each
// face's turn (yaw) comes from facial landmarks fitted to a generic face; its tilt (pitch) is
// always absent, since a generic face does not give it reliably (see vision::HeadTurnEstimator).

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/Project/FaceSample.h"
#include "platform/media/PixelBuffer.h"
#include "render/Analysis/AnalysisError.h"

namespace vx::vision {
class FaceDetector;
class HeadTurnEstimator;
}  // namespace vx::vision

namespace vx::FaceAnalyzer {

// Fractions done, 0…1; may be called from another thread than the user interface's.
using Progress = std::function<void(double)>;

// The largest face of the picture sampled at 0, every, 2 × every, … (by repeated addition) while
// below the movie's duration, in time order. After each sampled time the progress is the time over
// the duration (at most 1), and after the last exactly 1. A movie of no length gives no samples and
// no progress. Pictures that cannot be made and pictures without a face leave their time without a
// sample. Fails when the movie's length cannot be read, for an interval below a thousandth of a
// second, and when `stop` is requested (the samples so far are dropped).
std::expected<std::vector<FaceSample>, AnalysisError> faces(const std::filesystem::path& movie, double every,
                                                            const Progress& progress = {},
                                                            std::stop_token stop = {});

struct Face {
  NormalizedRect rect;
  std::optional<double> yaw;
  std::optional<double> pitch;
  bool operator==(const Face&) const = default;
};

// The largest face of `picture`, its turn estimated when `turn` is given; nothing without a face.
std::optional<Face> largestFace(const PixelBuffer& picture, vision::FaceDetector& detector,
                                vision::HeadTurnEstimator* turn = nullptr);

// The index of the largest rectangle by area; a later one replaces the choice only when strictly
// larger, so the first of equal ones wins. Nothing for none.
std::optional<std::size_t> largest(std::span<const NormalizedRect> rects);

}  // namespace vx::FaceAnalyzer
