#include "appmodel/RecordingRecovery.h"

#include <algorithm>

#include "appmodel/ProjectBuilder.h"

namespace vx::RecordingRecovery {

namespace {

namespace fs = std::filesystem;

// Beyond any frame rate a recording is made at; a manifest's number is held to it.
constexpr std::int64_t kMaximumFPS = 1000;

bool startsWith(const fs::path& file, std::string_view prefix) {
  return file.filename().native().starts_with(prefix);
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return a.lexically_normal() == b.lexically_normal();
}

}  // namespace

std::expected<Prepared, CaptureError> prepare(
    const RecoveryStore::Recoverable& recording,
    const std::function<std::optional<double>(const fs::path&)>& mediaDuration) {
  const fs::path movie = recording.marker.directory / RecoveryStore::kJoinedMovieFileName;
  auto joined = SegmentWriter::joinRecovered(recording.segments, movie);
  if (!joined) return std::unexpected(joined.error());

  const Size2 size{recording.manifest.width, recording.manifest.height};
  RecordingMetadata metadata = recording.metadata.value_or(RecordingMetadata(0, size, kAssumedScaleFactor));
  // As long as what was joined, whatever the manifest claimed.
  metadata.duration = joined->duration;

  std::optional<fs::path> microphone;
  std::optional<fs::path> camera;
  for (const fs::path& file : recording.mediaFiles) {
    const auto duration = mediaDuration ? mediaDuration(file) : ProjectBuilder::movieDuration(file);
    if (!duration || !(*duration > kMinimumMediaSeconds)) continue;
    if (!microphone && startsWith(file, "microphone")) microphone = file;
    if (!camera && startsWith(file, "camera")) camera = file;
  }
  CaptureResult result(movie, microphone, camera, std::move(metadata), size, joined->duration,
                       static_cast<int>(std::clamp<std::int64_t>(recording.manifest.fps, 0, kMaximumFPS)));
  return Prepared{std::move(result), std::move(joined->refused)};
}

std::optional<Notice> refusalNotice(const std::vector<std::string>& refused) {
  if (refused.empty()) return std::nullopt;
  std::string message = "These segment files could not be read and were left out:";
  for (const std::string& reason : refused) message += "\n" + reason;
  return Notice{"Part of the recording could not be recovered", std::move(message)};
}

std::vector<RecoveryStore::Recoverable> offered(std::vector<RecoveryStore::Recoverable> found,
                                                const std::optional<fs::path>& running) {
  if (!running) return found;
  std::erase_if(
      found, [&](const RecoveryStore::Recoverable& r) { return sameFolder(r.marker.directory, *running); });
  return found;
}

}  // namespace vx::RecordingRecovery
