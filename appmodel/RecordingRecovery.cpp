#include "appmodel/RecordingRecovery.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include <unistd.h>

#include "appmodel/ProjectBuilder.h"
#include "core/Util/AtomicFile.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/VideoTrackReader.h"

namespace vx::RecordingRecovery {

namespace {

namespace fs = std::filesystem;

// Beyond any frame rate a recording is made at; a manifest's number is held to it.
constexpr std::int64_t kMaximumFPS = 1000;
// The boxes at the head of a media file looked at for its movie box (a file type box, a free one,
// the media data of a first fragment under way).
constexpr int kBoxesLooked = 8;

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

// Whether `file` holds only what a movie in fragments has on the disk before its first fragment:
// nothing, or its file-type box and no movie box yet. A recording killed in its first moment leaves
// its microphone and camera so: not lost, only not written yet.
bool heldNothingYet(const fs::path& file) {
  auto opened = AtomicFile::openRegularFile(file, AtomicFile::Links::refuse);
  if (!opened) return false;
  const auto& [descriptor, status] = *opened;
  const std::int64_t size = status.st_size;
  std::int64_t at = 0;
  for (int box = 0; at < size && box < kBoxesLooked; ++box) {
    unsigned char header[8];
    if (::pread(descriptor.get(), header, sizeof header, at) != static_cast<ssize_t>(sizeof header))
      return false;
    const std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                                 (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    const std::string_view type(reinterpret_cast<const char*>(header + 4), 4);
    if (box == 0 && type != "ftyp") return false;
    if (type == "moov" || length < sizeof header) return false;
    at += length;
  }
  return at >= size;
}

// What came back of a microphone or camera file.
enum class MediaFile { kept, notWrittenYet, unreadable };

}  // namespace

std::expected<Prepared, CaptureError> prepare(
    const RecoveryStore::Recoverable& recording,
    const std::function<std::optional<double>(const fs::path&)>& mediaDuration) {
  const fs::path movie = recording.marker.directory / RecoveryStore::kJoinedMovieFileName;
  auto joined = SegmentWriter::joinRecovered(recording.segments, movie);
  if (!joined) return std::unexpected(joined.error());

  Size2 size{recording.manifest.width, recording.manifest.height};
  std::int64_t fps = recording.manifest.fps;
  // A recording whose manifest was lost tells its picture's size and rate from the movie joined.
  if (size.width <= 0 || size.height <= 0 || fps <= 0) {
    if (const auto reader = VideoTrackReader::open(movie)) {
      const VideoTrackInfo& info = (*reader)->info();
      if (size.width <= 0 || size.height <= 0) size = Size2{info.width, info.height};
      if (fps <= 0) fps = std::lround(info.nominalFrameRate);
    }
  }
  RecordingMetadata metadata = recording.metadata.value_or(RecordingMetadata(0, size, kAssumedScaleFactor));
  // As long as what was joined, whatever the manifest claimed.
  metadata.duration = joined->duration;

  std::optional<fs::path> microphone;
  std::optional<fs::path> camera;
  std::optional<double> microphoneDuration;
  // Of the files that do not come back, the worst: one that is there and does not read was lost;
  // one that holds no more than a recording's first moment had not been written yet.
  std::optional<MediaFile> microphoneLeft, cameraLeft;
  for (const fs::path& file : recording.mediaFiles) {
    const bool isMicrophone = startsWith(file, "microphone"), isCamera = startsWith(file, "camera");
    if (!isMicrophone && !isCamera) continue;
    const auto duration = mediaDuration ? mediaDuration(file) : ProjectBuilder::movieDuration(file);
    std::optional<MediaFile>& left = isMicrophone ? microphoneLeft : cameraLeft;
    if (!duration || !(*duration > kMinimumMediaSeconds)) {
      const MediaFile state =
          duration || heldNothingYet(file) ? MediaFile::notWrittenYet : MediaFile::unreadable;
      if (!left || *left == MediaFile::notWrittenYet) left = state;
      continue;
    }
    left = MediaFile::kept;
    if (!microphone && isMicrophone) {
      microphone = file;
      microphoneDuration = duration;
    }
    if (!camera && isCamera) camera = file;
  }
  const bool microphoneLost = !microphone && microphoneLeft == MediaFile::unreadable;
  const bool cameraLost = !camera && cameraLeft == MediaFile::unreadable;
  std::vector<std::string> missing;
  if (microphoneLost) {
    missing.emplace_back(
        "The microphone recording could not be read: the recording comes back without its sound.");
  } else if (!microphone && microphoneLeft) {
    missing.emplace_back(
        "Too little of the microphone's sound reached the disk before the recording ended: the recording "
        "comes "
        "back without it.");
  } else if (microphoneDuration && *microphoneDuration < joined->duration - kMicrophoneShortfallSeconds) {
    missing.push_back(fmt::format("The microphone recording ends {:.1f} s before the picture.",
                                  joined->duration - *microphoneDuration));
  }
  if (cameraLost) {
    missing.emplace_back("The camera recording could not be read: the recording comes back without it.");
  } else if (!camera && cameraLeft) {
    missing.emplace_back(
        "Too little of the camera's picture reached the disk before the recording ended: the recording comes "
        "back without it.");
  }
  metadata.health =
      rebuiltHealth(std::move(metadata.health), movie, joined->duration, microphoneLost, cameraLost);
  CaptureResult result(movie, microphone, camera, std::move(metadata), size, joined->duration,
                       static_cast<int>(std::clamp<std::int64_t>(fps, 0, kMaximumFPS)));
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
