#pragma once
// The moments a screen recording changes strongly (another application, another page, a slide),
// for the camera director. Pictures sampled at a fixed interval are described without a trained
// model (vision::ImageDescriptor); the distances between consecutive descriptors go to
// SceneChangeDetector, which keeps the outstanding peaks. The descriptor is weighted so that a
// change of the whole screen clears the detector's least threshold and typing, a moving pointer or
// a small pop-up does not.

#include <expected>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <vector>

#include "render/Analysis/AnalysisError.h"

namespace vx::SceneChangeAnalyzer {

// Pictures are described at no more than this many pixels on their longer side.
inline constexpr int kPictureSide = 320;
// Changes closer together than this count as one.
inline constexpr double kMinimumGap = 2.0;

// Fractions done, 0…1; may be called from another thread than the user interface's.
using Progress = std::function<void(double)>;

// Scene-change times in seconds, ascending, from pictures at i × every (i = 0, 1, …) below the
// movie's duration. A movie not longer than three intervals gives none and no progress. After each
// sampled time the progress is the time over the duration (at most 1), and after the last exactly
// 1. A picture that cannot be made or described adds no time; the next one is compared with the
// last one described. Fails when the movie's length cannot be read, for an interval below a
// thousandth of a second, and when `stop` is requested.
std::expected<std::vector<double>, AnalysisError> changes(const std::filesystem::path& movie, double every,
                                                          const Progress& progress = {},
                                                          std::stop_token stop = {});

// The times and distances handed to the detector (the first distance 0), for tuning and tests.
struct Distances {
  std::vector<double> times;
  std::vector<double> distances;
};
std::expected<Distances, AnalysisError> distances(const std::filesystem::path& movie, double every,
                                                  const Progress& progress = {}, std::stop_token stop = {});

}  // namespace vx::SceneChangeAnalyzer
