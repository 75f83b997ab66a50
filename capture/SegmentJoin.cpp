// Joining a recording's segment files into one movie.
#include <system_error>

#include "capture/SegmentWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieComposition.h"

namespace vx {

namespace {
// Segments this short or shorter hold nothing worth keeping (a file closed right after it opened).
constexpr double kShortestSegment = 0.01;

CaptureError fileError(const std::error_code& error) { return CaptureError::writerFailed(error.message()); }
}  // namespace

std::expected<void, CaptureError> SegmentWriter::join(const std::vector<std::filesystem::path>& segments,
                                                      const std::filesystem::path& output) {
  if (segments.empty()) return std::unexpected(CaptureError::writerFailed("no segments"));
  std::error_code error;
  if (std::filesystem::exists(output, error)) {
    if (!std::filesystem::remove(output, error) && error) return std::unexpected(fileError(error));
  }
  if (segments.size() == 1) {
    if (!std::filesystem::copy_file(segments.front(), output, error))
      return std::unexpected(fileError(error));
    return {};
  }
  MovieComposition composition;
  double cursor = 0;
  for (const auto& segment : segments) {
    auto info = loadMovieInfo(segment);
    if (!info) return std::unexpected(CaptureError::writerFailed(info.error().message()));
    const double d = info->duration;
    if (d <= kShortestSegment) continue;
    composition.insertions.push_back({segment, cursor, d, info->videoTracks > 0, info->audioTracks > 0});
    cursor += d;
  }
  if (auto exported = exportPassthrough(composition, output); !exported) {
    const std::string& message = exported.error().message();
    return std::unexpected(CaptureError::writerFailed(message.empty() ? "segment join failed" : message));
  }
  return {};
}

}  // namespace vx
