#include "render/Analysis/WorkMomentAnalyzer.h"

#include "core/Director/CoarsePicture.h"
#include "core/Director/WorkMomentFinder.h"
#include "render/Analysis/MovieSampler.h"

namespace vx::WorkMomentAnalyzer {

std::vector<ClickEvent> moments(const std::filesystem::path& movie, const RecordingMetadata& metadata,
                                std::stop_token stop) {
  WorkMomentFinder finder(metadata);
  if (finder.pictureTimes().empty()) return {};
  MovieSampler::sampleDecoded(
      movie, finder.pictureTimes(), [&](double, const DecodedPlanes* planes, const PixelBuffer* picture) {
        if (stop.stop_requested()) return false;
        CoarsePicture coarse;
        if (planes) {
          coarse = CoarsePicture::fromPlanes(planes->plane(0), planes->bytesPerRow[0], planes->plane(1),
                                             planes->bytesPerRow[1], planes->plane(2), planes->bytesPerRow[2],
                                             planes->width, planes->height);
        } else if (picture) {
          coarse =
              CoarsePicture::fromBGRA(picture->bytes, picture->bytesPerRow, picture->width, picture->height);
        }
        finder.see(coarse.cells.empty() ? nullptr : &coarse);
        return true;
      });
  return finder.moments();
}

}  // namespace vx::WorkMomentAnalyzer
