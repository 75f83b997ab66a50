#include "capture/RecoveryStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>

#include "capture/FolderRemoval.h"
#include "capture/RecordingsFolder.h"
#include "capture/ReferenceDate.h"
#include "core/Util/AtomicFile.h"
#include "core/Util/FileURL.h"

namespace vx::RecoveryStore {

namespace {

namespace fs = std::filesystem;

// The writer cuts its segments at 30 seconds; a listed length far beyond that is not a segment's.
constexpr double kLongestSegmentSeconds = 600;
// A segment file under 1 KiB holds no usable video.
constexpr off_t kMinimumSegmentBytes = 1025;
constexpr std::array<std::string_view, 3> kMediaFileNames = {"microphone.m4a", "microphone.mov",
                                                             "camera.mov"};

std::error_code lastError() { return {errno, std::generic_category()}; }

// An open folder descriptor, closed on scope exit.
class Folder {
 public:
  // The folder at `path`, links in the path followed (the user's own setup).
  static Folder open(const fs::path& path) {
    return Folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  // The recordings folder at `path` as RecordingsFolder::openChecked opens it; not open when it is
  // missing or refused.
  static Folder openRecordings(const fs::path& path) {
    const auto checked = RecordingsFolder::openChecked(path);
    return Folder(checked ? fcntl(checked->get(), F_DUPFD_CLOEXEC, 0) : -1);
  }
  // The entry `name` of this folder, only when it is a real folder.
  Folder child(const std::string& name) const {
    return Folder(openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Folder& operator=(Folder&&) = delete;
  ~Folder() {
    if (fd_ >= 0) close(fd_);
  }

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Entry names by name, so that equal start times keep a stable order.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
      close(copy);
      return names;
    }
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The entry's own status; a link is reported as a link.
  std::optional<struct stat> status(std::string_view name) const {
    struct stat info {};
    if (fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return info;
  }

  // Present in any form, or not known to be absent: a marker that cannot be checked counts as there.
  bool mayHold(std::string_view name) const {
    struct stat info {};
    return fstatat(fd_, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
  }

  bool holdsRegularFile(std::string_view name) const {
    const auto info = status(name);
    return info && S_ISREG(info->st_mode);
  }

  // The contents of a regular file in this folder, refused unread when it is larger than `limit`
  // bytes; a link, a pipe or a device is refused too.
  std::expected<std::string, std::error_code> read(std::string_view name, off_t limit) const {
    const int fd = openat(fd_, std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(lastError());
    std::expected<std::string, std::error_code> bytes = readOpened(fd, limit);
    close(fd);
    return bytes;
  }

 private:
  static std::expected<std::string, std::error_code> readOpened(int fd, off_t limit) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::unexpected(lastError());
    if (!S_ISREG(info.st_mode)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    if (info.st_size > limit) return std::unexpected(std::make_error_code(std::errc::file_too_large));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        // A file that grows while it is read is held to the same bound.
        if (static_cast<off_t>(bytes.size()) + n > limit)
          return std::unexpected(std::make_error_code(std::errc::file_too_large));
        bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        return bytes;
      } else if (errno != EINTR) {
        return std::unexpected(lastError());
      }
    }
  }

  explicit Folder(int fd) : fd_(fd) {}
  int fd_;
};

// Absolute, with dot and dot-dot components resolved and no trailing separator.
fs::path standardized(const fs::path& path) {
  std::error_code ignored;
  fs::path result = fs::absolute(path, ignored).lexically_normal();
  if (result.has_relative_path() && result.filename().empty()) result = result.parent_path();
  return result;
}

constexpr std::string_view kSegmentPrefix = "segment-", kSegmentSuffix = ".mov";

// The digits of "segment-" and at least three digits, then ".mov": the only names the segment
// writer makes; nothing for any other name.
std::optional<std::string_view> segmentDigits(std::string_view name) {
  if (!name.starts_with(kSegmentPrefix) || !name.ends_with(kSegmentSuffix)) return std::nullopt;
  const std::string_view digits =
      name.substr(kSegmentPrefix.size(), name.size() - kSegmentPrefix.size() - kSegmentSuffix.size());
  if (digits.size() < 3 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return digits;
}

bool isSegmentFileName(std::string_view name) { return segmentDigits(name).has_value(); }

// The index of a segment file's name; nothing for any other name.
std::optional<std::int64_t> segmentIndex(std::string_view name) {
  const std::optional<std::string_view> found = segmentDigits(name);
  if (!found) return std::nullopt;
  const std::string_view digits = *found;
  // Beyond any recording's length; also keeps the number in range.
  if (digits.size() > 9) return std::nullopt;
  std::int64_t index = 0;
  for (char c : digits) index = index * 10 + (c - '0');
  return index;
}

// Why a marker that is there could not be read, in a few words.
std::string markerUnread(const std::error_code& error) {
  if (error == std::errc::too_many_symbolic_link_levels) return "it is a link";
  if (error == std::errc::invalid_argument || error == std::errc::is_a_directory) return "it is not a file";
  if (error == std::errc::file_too_large) return "it is too large";
  return error.message();
}

// What shows that a working folder is the recorder's own: its manifest, written as the recording
// begins, or (for a recording killed before that) its marker, naming the folder's recording.
enum class Proof { manifest, markerOrManifest };

// Whether the entry `name` of the checked recordings folder `root` is a working folder the
// recorder made: named as the engine names them (its recording's identifier, in upper case), a real
// folder of this user on the recordings folder's own mount, whose own files name that recording.
// Anything else there is someone else's, and nothing removes it.
bool isOwnWorkingFolder(const Folder& root, const std::string& name, Proof proof) {
  const std::optional<UUID> id = UUID::fromString(name);
  if (!id || id->uuidString() != name) return false;
  const Folder working = root.child(name);
  if (!working.isOpen() || !FolderRemoval::onSameMount(root.fd(), working.fd())) return false;
  struct stat info {};
  if (fstat(working.fd(), &info) != 0 || info.st_uid != geteuid()) return false;
  const std::string manifestName(SegmentWriter::kManifestFileName);
  if (const auto text = working.read(manifestName, workingFileLimit(manifestName))) {
    if (const auto manifest = SegmentWriter::Manifest::fromJSON(*text);
        manifest && manifest->recordingID == *id)
      return true;
  }
  if (proof != Proof::markerOrManifest) return false;
  const auto text = working.read(kMarkerFileName, workingFileLimit(kMarkerFileName));
  if (!text) return false;
  const auto marker = Marker::fromJSON(*text);
  return marker && marker->recordingID == *id;
}

std::optional<Recoverable> inspect(const Folder& root, const fs::path& rootPath, const std::string& name) {
  const auto info = root.status(name);
  if (!info || !S_ISDIR(info->st_mode)) return std::nullopt;
  const Folder folder = root.child(name);
  if (!folder.isOpen()) return std::nullopt;
  const fs::path path = rootPath / name;

  // A folder without any marker was finished (or never begun): the pruning sees to it.
  if (!folder.mayHold(kMarkerFileName)) return std::nullopt;
  const auto markerText = folder.read(kMarkerFileName, workingFileLimit(kMarkerFileName));
  std::optional<Marker> marker;
  std::optional<std::string> markerProblem;
  if (!markerText) {
    markerProblem = markerUnread(markerText.error());
  } else if (auto decoded = Marker::fromJSON(*markerText)) {
    marker = std::move(*decoded);
    // A marker naming any other folder is not this folder's marker.
    if (standardized(marker->directory) != path) return std::nullopt;
  } else {
    markerProblem = markerText->empty() ? "it is empty" : "it is damaged";
  }

  const auto manifestText =
      folder.read(SegmentWriter::kManifestFileName, workingFileLimit(SegmentWriter::kManifestFileName));
  std::optional<SegmentWriter::Manifest> manifest;
  if (manifestText) {
    if (auto decoded = SegmentWriter::Manifest::fromJSON(*manifestText)) manifest = std::move(*decoded);
  }
  std::optional<std::string> manifestProblem;
  if (!manifest) {
    // Without a manifest the marker says what the recording was, and its segment files, read as the
    // unlisted ones are, what it holds. Without either, nothing tells it is one.
    if (!marker) return std::nullopt;
    manifestProblem = !manifestText           ? markerUnread(manifestText.error())
                      : manifestText->empty() ? std::string("it is empty")
                                              : std::string("it is damaged");
    manifest.emplace();
    manifest->recordingID = marker->recordingID;
    manifest->createdAt = marker->startedAt;
  }
  // A marker that cannot be read still says the recording never finished; what it would have told
  // comes from the manifest, written beside it all along: the recording, and about when it ran.
  if (!marker) marker = Marker{manifest->recordingID, path, manifest->createdAt, DemoMode::website};
  marker->directory = path;

  // Each file once, at its first listing: a repeated entry would play the same seconds again.
  Recoverable found;
  std::set<std::string_view> listed;
  for (const SegmentWriter::Segment& segment : manifest->segments) {
    if (!isSegmentFileName(segment.fileName) || !listed.insert(segment.fileName).second) continue;
    const auto segmentInfo = folder.status(segment.fileName);
    if (segmentInfo && S_ISREG(segmentInfo->st_mode) && segmentInfo->st_size >= kMinimumSegmentBytes) {
      found.segments.push_back(path / segment.fileName);
      if (std::isfinite(segment.duration) && segment.duration > 0) {
        // A length no segment has is held against the file it describes.
        if (segment.duration <= kLongestSegmentSeconds) {
          found.estimatedDuration += segment.duration;
        } else if (const auto length = SegmentWriter::playingTime(path / segment.fileName);
                   length && std::isfinite(*length) && *length > 0) {
          found.estimatedDuration += std::min(*length, segment.duration);
        }
      }
    }
  }
  // The segments written after the last listed one (the one open when the recording stopped, and
  // one prepared ahead) are movies in fragments: their readable part comes back too.
  std::int64_t next = 0;
  for (const SegmentWriter::Segment& segment : manifest->segments) next = std::max(next, segment.index + 1);
  std::vector<std::pair<std::int64_t, std::string>> unlisted;
  for (const std::string& entry : folder.entries()) {
    const auto index = segmentIndex(entry);
    if (index && *index >= next && !listed.contains(entry)) unlisted.emplace_back(*index, entry);
  }
  std::sort(unlisted.begin(), unlisted.end());
  for (const auto& [index, entry] : unlisted) {
    const auto segmentInfo = folder.status(entry);
    if (!segmentInfo || !S_ISREG(segmentInfo->st_mode) || segmentInfo->st_size < kMinimumSegmentBytes)
      continue;
    // Not listed, so no length was written down for it: the file tells how much of it plays.
    const auto length = SegmentWriter::playingTime(path / entry);
    const bool plays = length && std::isfinite(*length) && *length > 0;
    // Without a manifest only a file that plays shows the folder was a recording.
    if (manifestProblem && !plays) continue;
    found.segments.push_back(path / entry);
    if (plays) found.estimatedDuration += *length;
  }
  if (found.segments.empty()) return std::nullopt;

  if (const auto events = folder.read(kMetadataFileName, workingFileLimit(kMetadataFileName))) {
    if (auto metadata = decodeJSON<RecordingMetadata>(*events)) found.metadata = std::move(*metadata);
  }
  if (manifestProblem && found.metadata) {
    manifest->width = static_cast<std::int64_t>(found.metadata->captureSize.width);
    manifest->height = static_cast<std::int64_t>(found.metadata->captureSize.height);
  }
  if (const auto offsets = folder.read(MediaOffsets::kFileName, workingFileLimit(MediaOffsets::kFileName)))
    found.offsets = MediaOffsets::fromJSON(*offsets);
  for (std::string_view media : kMediaFileNames) {
    if (folder.holdsRegularFile(media)) found.mediaFiles.push_back(path / media);
  }
  found.marker = std::move(*marker);
  found.markerProblem = std::move(markerProblem);
  found.manifestProblem = std::move(manifestProblem);
  found.manifest = std::move(*manifest);
  return found;
}

}  // namespace

Marker Marker::decode(const JSONReader& r) {
  Marker m;
  m.recordingID = r.required<UUID>("recordingID");
  const std::string url = r.required<std::string>("directory");
  if (!r.failed()) {
    if (auto path = FileURL::toPath(url)) {
      m.directory = std::move(*path);
    } else {
      r["directory"].failDataCorrupted("Invalid file URL.");
    }
  }
  const double started = r.required<double>("startedAt");
  if (!r.failed()) {
    if (auto date = ReferenceDate::fromSeconds(started)) {
      m.startedAt = *date;
    } else {
      r["startedAt"].failDataCorrupted("Date out of range.");
    }
  }
  m.mode = r.required<DemoMode>("mode");
  return m;
}

void Marker::encode(JSONWriter& w) const {
  w.set("recordingID", recordingID);
  w.set("directory", FileURL::fromPath(directory, true));
  w.set("startedAt", ReferenceDate::seconds(startedAt));
  w.set("mode", mode);
}

std::string Marker::toJSON() const {
  // Nothing in the marker can fail to encode in this layout.
  return encodeJSON(*this, JSONLayout::fieldOrder).value_or(std::string());
}

std::expected<Marker, DecodingError> Marker::fromJSON(std::string_view text) {
  return decodeJSON<Marker>(text);
}

off_t workingFileLimit(std::string_view name) {
  return name == kMetadataFileName ? kEventsFileLimit : kSmallFileLimit;
}

std::expected<std::string, std::error_code> readWorkingFile(const fs::path& directory,
                                                            std::string_view name) {
  const Folder folder = Folder::open(directory);
  if (!folder.isOpen()) return std::unexpected(lastError());
  return folder.read(name, workingFileLimit(name));
}

std::expected<fs::path, std::error_code> defaultDirectory() { return RecordingsFolder::defaultLocation(); }

std::expected<void, std::error_code> markInProgress(const fs::path& directory, const UUID& recordingID,
                                                    DemoMode mode) {
  const Marker marker{recordingID, standardized(directory), std::chrono::system_clock::now(), mode};
  return AtomicFile::write(directory / kMarkerFileName, marker.toJSON(), AtomicFile::kOwnerOnly);
}

std::expected<void, std::error_code> markComplete(const fs::path& directory) {
  const Folder folder = Folder::open(directory);
  if (!folder.isOpen()) return std::unexpected(lastError());
  const std::string name(kMarkerFileName);
  // A damaged marker may be anything; whatever it is goes, a folder with what it holds, a link
  // itself and never what it points to.
  const auto info = folder.status(name);
  if (!info) {
    if (errno == ENOENT) return {};
    return std::unexpected(lastError());
  }
  if (S_ISDIR(info->st_mode)) {
    if (auto error = FolderRemoval::removeFolder(folder.fd(), name)) return std::unexpected(error);
    return {};
  }
  if (unlinkat(folder.fd(), name.c_str(), 0) != 0 && errno != ENOENT) return std::unexpected(lastError());
  return {};
}

fs::path metadataCheckpointURL(const fs::path& directory) { return directory / kMetadataFileName; }

std::vector<Recoverable> findRecoverable(const fs::path& recordings) {
  std::vector<Recoverable> found;
  const fs::path rootPath = standardized(recordings);
  const Folder root = Folder::openRecordings(rootPath);
  if (!root.isOpen()) return found;
  for (const std::string& name : root.entries()) {
    if (auto recording = inspect(root, rootPath, name)) found.push_back(std::move(*recording));
  }
  std::stable_sort(found.begin(), found.end(), [](const Recoverable& a, const Recoverable& b) {
    return a.marker.startedAt > b.marker.startedAt;
  });
  return found;
}

std::expected<fs::path, CaptureError> recover(const Recoverable& recording) {
  const fs::path movie = recording.marker.directory / kJoinedMovieFileName;
  if (auto joined = SegmentWriter::joinRecovered(recording.segments, movie); !joined)
    return std::unexpected(joined.error());
  if (auto completed = markComplete(recording.marker.directory); !completed) {
    return std::unexpected(CaptureError::writerFailed(completed.error().message()));
  }
  return movie;
}

std::expected<void, std::error_code> discard(const Recoverable& recording) {
  const fs::path folder = standardized(recording.marker.directory);
  if (!folder.has_relative_path()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  const Folder parent = Folder::openRecordings(folder.parent_path());
  if (!parent.isOpen()) return std::unexpected(std::make_error_code(std::errc::permission_denied));
  const std::string name = folder.filename().string();
  if (!isOwnWorkingFolder(parent, name, Proof::manifest))
    return std::unexpected(std::make_error_code(std::errc::operation_not_permitted));
  if (auto error = FolderRemoval::removeFolder(parent.fd(), name)) return std::unexpected(error);
  return {};
}

bool removeWorkingDirectory(const fs::path& file, const fs::path& recordings) {
  const fs::path folder = standardized(file).parent_path();
  const fs::path rootPath = standardized(recordings);
  if (!folder.has_relative_path() || folder.parent_path() != rootPath) return false;
  const std::string name = folder.filename().string();
  const Folder root = Folder::openRecordings(rootPath);
  if (!root.isOpen() || !isOwnWorkingFolder(root, name, Proof::manifest)) return false;
  const Folder working = root.child(name);
  if (!working.isOpen() || working.mayHold(kMarkerFileName)) return false;
  return !FolderRemoval::removeFolder(root.fd(), name);
}

void removeUnreadableRecordings(const fs::path& recordings, const std::optional<fs::path>& running) {
  const fs::path rootPath = standardized(recordings);
  const Folder root = Folder::openRecordings(rootPath);
  if (!root.isOpen()) return;
  const std::optional<fs::path> runningPath =
      running ? std::optional<fs::path>(standardized(*running)) : std::nullopt;
  for (const std::string& name : root.entries()) {
    if (runningPath && rootPath / name == *runningPath) continue;
    const auto info = root.status(name);
    if (!info || !S_ISDIR(info->st_mode)) continue;
    const Folder working = root.child(name);
    // A marker in any form, a damaged one too, says the recording never finished.
    if (!working.isOpen() || !working.mayHold(kMarkerFileName)) continue;
    if (!isOwnWorkingFolder(root, name, Proof::markerOrManifest)) continue;
    // Anything that might hold a picture keeps the folder, offered or not.
    const bool holdsPicture = std::ranges::any_of(working.entries(), [&](const std::string& entry) {
      if (!isSegmentFileName(entry) && entry != kJoinedMovieFileName) return false;
      const auto file = working.status(entry);
      return !file || (S_ISREG(file->st_mode) && file->st_size >= kMinimumSegmentBytes);
    });
    if (!holdsPicture) FolderRemoval::removeFolder(root.fd(), name);
  }
}

void pruneOldRecordings(int days, const fs::path& recordings) {
  const Folder root = Folder::openRecordings(standardized(recordings));
  if (!root.isOpen()) return;
  using Seconds = std::chrono::duration<double>;
  const double cutoff = Seconds(std::chrono::system_clock::now().time_since_epoch()).count() - days * 86400.0;
  for (const std::string& name : root.entries()) {
    const auto info = root.status(name);
    if (!info || !S_ISDIR(info->st_mode)) continue;
    const Folder working = root.child(name);
    if (!working.isOpen() || working.mayHold(kMarkerFileName)) continue;
    if (!isOwnWorkingFolder(root, name, Proof::manifest)) continue;
    const double modified = static_cast<double>(info->st_mtim.tv_sec) + info->st_mtim.tv_nsec * 1e-9;
    if (modified < cutoff) FolderRemoval::removeFolder(root.fd(), name);
  }
}

}  // namespace vx::RecoveryStore
