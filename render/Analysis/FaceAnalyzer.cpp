#include "render/Analysis/FaceAnalyzer.h"

#include <algorithm>
#include <memory>

#include "platform/media/MovieAsset.h"
#include "platform/vision/FaceDetector.h"
#include "platform/vision/HeadTurnEstimator.h"
#include "render/Analysis/MovieSampler.h"

namespace vx::FaceAnalyzer {

std::optional<std::size_t> largest(std::span<const NormalizedRect> rects) {
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (!chosen || rects[i].area() > rects[*chosen].area()) chosen = i;
  }
  return chosen;
}

std::optional<Face> largestFace(const PixelBuffer& picture, vision::FaceDetector& detector,
                                vision::HeadTurnEstimator* turn) {
  const std::vector<NormalizedRect> found = detector.faces(picture);
  const auto index = largest(found);
  if (!index) return std::nullopt;
  Face face{found[*index], std::nullopt, std::nullopt};
  if (turn) face.yaw = turn->yaw(picture, face.rect);
  return face;
}

std::expected<std::vector<FaceSample>, AnalysisError> faces(const std::filesystem::path& movie, double every,
                                                            const Progress& progress, std::stop_token stop) {
  const auto info = loadMovieInfo(movie);
  if (!info) return std::unexpected(AnalysisError::movieUnreadable);
  const double duration = info->duration;
  const auto times = MovieSampler::sampleTimes(duration, every, MovieSampler::Stepping::repeatedAddition);
  if (!times) return std::unexpected(AnalysisError::invalidInterval);
  if (!(duration > 0)) return std::vector<FaceSample>{};

  // Without the detector no face is found and without the landmarks no turn is given; the scan
  // still runs to its end, as with pictures that fail.
  auto detector = vision::FaceDetector::make();
  auto turn = vision::HeadTurnEstimator::make();
  std::vector<FaceSample> samples;
  const bool finished = MovieSampler::sample(movie, *times, [&](double t, const PixelBuffer* picture) {
    if (stop.stop_requested()) return false;
    if (picture && detector) {
      if (auto face = largestFace(*picture, **detector, turn ? turn->get() : nullptr)) {
        samples.push_back({t, face->rect, face->yaw, face->pitch});
      }
    }
    if (progress) progress(std::min(t / duration, 1.0));
    return true;
  });
  if (!finished || stop.stop_requested()) return std::unexpected(AnalysisError::cancelled);
  if (progress) progress(1.0);
  return samples;
}

}  // namespace vx::FaceAnalyzer
