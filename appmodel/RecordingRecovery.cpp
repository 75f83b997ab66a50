#include "appmodel/RecordingRecovery.h"

#include <algorithm>

#include <fmt/format.h>

#include "appmodel/ProjectBuilder.h"
#include "platform/media/MovieAsset.h"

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

// The health of a recording that never stopped: what its last checkpoint had counted (nothing
// without one), its frames counted again on the movie joined (the checkpoint never saw the last
// ones), and the unexpected end, at the length that came back, with the tracks that did not.
CaptureHealth rebuiltHealth(CaptureHealth health, const fs::path& movie, double duration, bool microphoneLost,
                            bool cameraLost) {
  if (const auto info = loadMovieInfo(movie)) health.framesWritten = info->videoFrames;
  health.repeatedFrames = std::clamp<std::int64_t>(health.repeatedFrames, 0, health.framesWritten);
  health.captureLost = true;
  health.interruptions = std::max<std::int64_t>(health.interruptions, 0) + 1;
  health.interruptedAt.push_back(duration);
  if (microphoneLost) {
    health.microphoneLost = true;
    health.microphoneLostAt.reset();
  }
  if (cameraLost) {
    health.cameraLost = true;
    health.cameraLostAt.reset();
  }
  return health;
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
  std::optional<double> microphoneDuration;
  bool hadMicrophone = false, hadCamera = false;
  for (const fs::path& file : recording.mediaFiles) {
    const bool isMicrophone = startsWith(file, "microphone"), isCamera = startsWith(file, "camera");
    hadMicrophone = hadMicrophone || isMicrophone;
    hadCamera = hadCamera || isCamera;
    const auto duration = mediaDuration ? mediaDuration(file) : ProjectBuilder::movieDuration(file);
    if (!duration || !(*duration > kMinimumMediaSeconds)) continue;
    if (!microphone && isMicrophone) {
      microphone = file;
      microphoneDuration = duration;
    }
    if (!camera && isCamera) camera = file;
  }
  std::vector<std::string> missing;
  if (hadMicrophone && !microphone) {
    missing.emplace_back(
        "The microphone recording could not be read: the recording comes back without its sound.");
  } else if (microphoneDuration && *microphoneDuration < joined->duration - kMicrophoneShortfallSeconds) {
    missing.push_back(fmt::format("The microphone recording ends {:.1f} s before the picture.",
                                  joined->duration - *microphoneDuration));
  }
  if (hadCamera && !camera)
    missing.emplace_back("The camera recording could not be read: the recording comes back without it.");
  metadata.health = rebuiltHealth(std::move(metadata.health), movie, joined->duration,
                                  hadMicrophone && !microphone, hadCamera && !camera);
  CaptureResult result(movie, microphone, camera, std::move(metadata), size, joined->duration,
                       static_cast<int>(std::clamp<std::int64_t>(recording.manifest.fps, 0, kMaximumFPS)));
  // Where the files began against the picture, when the recording lived to write it down.
  if (microphone) result.microphoneOffset = recording.offsets.microphone;
  if (camera) result.cameraOffset = recording.offsets.camera;
  return Prepared{std::move(result), std::move(joined->refused), std::move(missing)};
}

std::optional<Notice> refusalNotice(const std::vector<std::string>& refused) {
  if (refused.empty()) return std::nullopt;
  std::string message = "These segment files could not be read and were left out:";
  for (const std::string& reason : refused) message += "\n" + reason;
  return Notice{"Part of the recording could not be recovered", std::move(message)};
}

Notice recoveryNotice(const Prepared& prepared) {
  std::optional<Notice> notice = refusalNotice(prepared.refused);
  const bool whole = !notice && prepared.missing.empty();
  if (!notice) notice = Notice{std::string(whole ? kRecoveredTitle : kPartlyRecoveredTitle), ""};
  for (const std::string& sentence : prepared.missing) {
    if (!notice->message.empty()) notice->message += "\n";
    notice->message += sentence;
  }
  // Said once, with the project: the recording was not stopped, and this is what came back of it.
  notice->message = std::string(kRecoveredSentence) + (notice->message.empty() ? "" : "\n" + notice->message);
  return *notice;
}

std::vector<RecoveryStore::Recoverable> offered(std::vector<RecoveryStore::Recoverable> found,
                                                const std::optional<fs::path>& running) {
  if (!running) return found;
  std::erase_if(
      found, [&](const RecoveryStore::Recoverable& r) { return sameFolder(r.marker.directory, *running); });
  return found;
}

}  // namespace vx::RecordingRecovery
