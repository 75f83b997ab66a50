// Joining a recording's segment files into one movie.
#include <filesystem>
#include <system_error>

#include "capture/SegmentWriter.h"
#include "platform/media/FileFailureReason.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieComposition.h"

namespace vx {

namespace {
// Segments this short or shorter hold nothing worth keeping (a file closed right after it opened).
constexpr double kShortestSegment = 0.01;

CaptureError fileError(const std::filesystem::path& file, const std::error_code& error) {
  return CaptureError::writerFailed(
      fileFailure(file.filename().string() + " was not removed", error.value()));
}

std::expected<void, CaptureError> removeEarlierOutput(const std::filesystem::path& output) {
  std::error_code error;
  if (std::filesystem::exists(output, error)) {
    if (!std::filesystem::remove(output, error) && error) return std::unexpected(fileError(output, error));
  }
  return {};
}

// A segment lasts as long as its picture: its sound is cut to it.
double lengthOf(const MovieInfo& info) {
  return info.videoTracks > 0 && info.videoDuration > 0 ? info.videoDuration : info.duration;
}

// The segments one after the other, each opened and measured from its own file. A segment that
// cannot be opened ends the composing, unless `refused` is given: then its reason is added there
// and the segment is left out.
std::expected<MovieComposition, CaptureError> compose(const std::vector<std::filesystem::path>& segments,
                                                      double& duration, std::vector<std::string>* refused) {
  MovieComposition composition;
  double cursor = 0;
  for (const auto& segment : segments) {
    auto info = loadMovieInfo(segment);
    if (!info) {
      if (!refused) return std::unexpected(CaptureError::writerFailed(info.error().message()));
      refused->push_back(info.error().message());
      continue;
    }
    const double d = lengthOf(*info);
    if (d <= kShortestSegment) continue;
    // A sound track that holds only the silence its writer began it with (no system audio came)
    // adds no sound.
    const bool sound = info->audioTracks > 0 && info->audioDuration > SegmentWriter::kSilentTrackSeconds;
    composition.insertions.push_back({segment, cursor, d, info->videoTracks > 0, sound});
    cursor += d;
  }
  duration = cursor;
  return composition;
}

std::expected<void, CaptureError> write(const MovieComposition& composition,
                                        const std::filesystem::path& output) {
  if (auto exported = exportPassthrough(composition, output); !exported) {
    const std::string& message = exported.error().message();
    return std::unexpected(CaptureError::writerFailed(message.empty() ? "segment join failed" : message));
  }
  return {};
}
}  // namespace

std::optional<double> SegmentWriter::playingTime(const std::filesystem::path& segment) {
  const auto info = loadMovieInfo(segment);
  if (!info) return std::nullopt;
  return lengthOf(*info);
}

std::expected<void, CaptureError> SegmentWriter::join(const std::vector<std::filesystem::path>& segments,
                                                      const std::filesystem::path& output) {
  if (segments.empty()) return std::unexpected(CaptureError::writerFailed("no segments"));
  if (auto removed = removeEarlierOutput(output); !removed) return removed;
  // A movie that could not be made whole (a full disk) is no recording: it goes, and the segments
  // stay for the recovery.
  const auto leaveNoPart = [&](CaptureError error) -> std::expected<void, CaptureError> {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    return std::unexpected(std::move(error));
  };
  // Even one segment is copied sample by sample: segments are written in fragments, the joined
  // movie is a plain one with its index, as the editor and exports read best.
  double duration = 0;
  auto composition = compose(segments, duration, nullptr);
  if (!composition) return std::unexpected(composition.error());
  if (auto written = write(*composition, output); !written) return leaveNoPart(written.error());
  return {};
}

std::expected<SegmentWriter::RecoveredJoin, CaptureError> SegmentWriter::joinRecovered(
    const std::vector<std::filesystem::path>& segments, const std::filesystem::path& output) {
  if (segments.empty()) return std::unexpected(CaptureError::writerFailed("no segments"));
  if (auto removed = removeEarlierOutput(output); !removed) return std::unexpected(removed.error());
  RecoveredJoin joined;
  auto composition = compose(segments, joined.duration, &joined.refused);
  if (!composition) return std::unexpected(composition.error());
  if (composition->insertions.empty()) {
    return std::unexpected(
        CaptureError::writerFailed(joined.refused.empty() ? "no segments" : joined.refused.front()));
  }
  if (auto written = write(*composition, output); !written) return std::unexpected(written.error());
  return joined;
}

}  // namespace vx
