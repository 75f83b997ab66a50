#include "render/Analysis/SceneChangeAnalyzer.h"

#include <algorithm>
#include <optional>

#include "core/Director/CameraDirector/SceneChangeDetector.h"
#include "platform/media/MovieAsset.h"
#include "platform/vision/ImageDescriptor.h"
#include "render/Analysis/MovieSampler.h"

namespace vx::SceneChangeAnalyzer {

static_assert(kPictureSide == vision::ImageDescriptor::kWorkingSide);

std::expected<Distances, AnalysisError> distances(const std::filesystem::path& movie, double every,
                                                  const Progress& progress, std::stop_token stop) {
  const auto info = loadMovieInfo(movie);
  if (!info) return std::unexpected(AnalysisError::movieUnreadable);
  const double duration = info->duration;
  const auto times = MovieSampler::sampleTimes(duration, every, MovieSampler::Stepping::multiplication);
  if (!times) return std::unexpected(AnalysisError::invalidInterval);
  Distances result;
  if (!(duration > 3 * every)) return result;

  std::optional<vision::ImageDescriptor> previous;
  const bool finished = MovieSampler::sample(movie, *times, [&](double t, const PixelBuffer* picture) {
    if (stop.stop_requested()) return false;
    if (auto descriptor = picture ? vision::ImageDescriptor::of(*picture) : std::nullopt) {
      result.times.push_back(t);
      result.distances.push_back(previous ? previous->distance(*descriptor).value_or(0) : 0);
      previous = std::move(descriptor);
    }
    if (progress) progress(std::min(t / duration, 1.0));
    return true;
  });
  if (!finished || stop.stop_requested()) return std::unexpected(AnalysisError::cancelled);
  if (progress) progress(1.0);
  return result;
}

std::expected<std::vector<double>, AnalysisError> changes(const std::filesystem::path& movie, double every,
                                                          const Progress& progress, std::stop_token stop) {
  auto measured = distances(movie, every, progress, stop);
  if (!measured) return std::unexpected(measured.error());
  return SceneChangeDetector::peaks(measured->times, measured->distances, kMinimumGap);
}

}  // namespace vx::SceneChangeAnalyzer
