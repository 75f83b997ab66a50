#pragma once
// The folder all recordings are made in, and how a recording that never finished is found again,
// recovered or thrown away, and how old working folders are cleaned up. Nothing read from a
// working folder is trusted: locations come from where things were found, not from the files.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "capture/CaptureError.h"
#include "capture/MediaOffsets.h"
#include "capture/SegmentWriter.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Project/DemoMode.h"
#include "core/Util/Date.h"
#include "core/Util/DecodingError.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx::RecoveryStore {

inline constexpr std::string_view kMarkerFileName = "in-progress.json";
inline constexpr std::string_view kMetadataFileName = "events.json";
inline constexpr std::string_view kJoinedMovieFileName = "recording.mov";
// The recorder's own working folders without a marker are deleted once their content is this old.
inline constexpr int kPruneAgeDays = 14;

// The contents of "in-progress.json", present from the start of a recording until it was joined.
struct Marker {
  UUID recordingID;
  // The working folder; stored as an absolute file URL.
  std::filesystem::path directory;
  Date startedAt;
  DemoMode mode = DemoMode::website;

  static Marker decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const Marker&) const = default;

  // The file's text: keys in field order, the date as seconds since 2001-01-01 UTC.
  std::string toJSON() const;
  static std::expected<Marker, DecodingError> fromJSON(std::string_view text);
};

// One unfinished recording found on disk.
struct Recoverable {
  // Its `directory` is the folder the marker was found in.
  Marker marker;
  // The usable segment files, in manifest order, each once (at its first listing), then the unlisted
  // ones after them by index; never empty.
  std::vector<std::filesystem::path> segments;
  // The manifest's lengths of the listed segments, counting only those that are finite and positive:
  // a zero, negative or not-finite length adds nothing, so one bad entry cannot spoil the estimate;
  // the unlisted ones add what their files play (the readable part of the one open at the stop).
  double estimatedDuration = 0;
  SegmentWriter::Manifest manifest;
  // "events.json", when it loads.
  std::optional<RecordingMetadata> metadata;
  // "media-offsets.json", when it was written and reads.
  MediaOffsets offsets;
  // Those of "microphone.m4a", "microphone.mov" and "camera.mov" present, in this order.
  std::vector<std::filesystem::path> mediaFiles;
  // Why the folder's marker could not be read ("it is empty"), when it could not: the recording is
  // offered from its manifest and segments, its start taken from the manifest's last copy.
  std::optional<std::string> markerProblem;
  // Why the folder's manifest could not be read ("it is damaged"), when it could not: the recording
  // is offered from its marker and every segment file whose fragments read, its picture's size taken
  // from its events (absent: 0 × 0, the joined movie's then).
  std::optional<std::string> manifestProblem;

  const UUID& id() const { return marker.recordingID; }
  bool operator==(const Recoverable&) const = default;
};

// The working files read at every start are held to these sizes, so that a damaged or planted file
// cannot stall the start or fill the memory: the marker and the manifest stay small, while the
// events grow with the recording (tens of MB for a long one) and get a project document's room.
inline constexpr off_t kSmallFileLimit = 4 << 20;
inline constexpr off_t kEventsFileLimit = off_t{256} << 20;

// The bound of the working file `name`.
off_t workingFileLimit(std::string_view name);

// The contents of the working file `name` (a regular file, no link) in the folder `directory`;
// a file beyond its bound is refused unread with `std::errc::file_too_large`.
std::expected<std::string, std::error_code> readWorkingFile(const std::filesystem::path& directory,
                                                            std::string_view name);

// See RecordingsFolder::defaultLocation.
std::expected<std::filesystem::path, std::error_code> defaultDirectory();

std::expected<void, std::error_code> markInProgress(const std::filesystem::path& directory,
                                                    const UUID& recordingID, DemoMode mode);
// Removes the marker, whatever it is (a damaged one may be a folder or a link); nothing to do when
// there is none.
std::expected<void, std::error_code> markComplete(const std::filesystem::path& directory);

std::filesystem::path metadataCheckpointURL(const std::filesystem::path& directory);

// The unfinished recordings in `recordings` (opened as RecordingsFolder::openChecked opens it;
// nothing in one it refuses), newest first. A working folder is offered when it is a
// real folder (not a link) holding a marker that names that very folder (or one in any form that
// cannot be read: empty, damaged, no regular file), a manifest that loads, and
// at least one segment file, named "segment-NNN.mov" and no link, of more than 1 KiB: those the
// manifest lists, then those after the last listed one (written in fragments, so their readable
// part counts). Every problem with one folder skips that folder alone.
std::vector<Recoverable> findRecoverable(const std::filesystem::path& recordings);

// Joins the segments into "recording.mov" in the recording's folder (as
// SegmentWriter::joinRecovered does: segments that are no readable movie are left out), then
// removes its marker; returns the movie. After a failed join the marker stays, so the recording is
// still offered.
std::expected<std::filesystem::path, CaptureError> recover(const Recoverable& recording);

// Working folders are the recorder's own when they are named by their recording's identifier (as
// the engine names them), are real folders of this user on the recordings folder's own mount, and
// hold the manifest of that recording (or, a recording killed before its manifest was written, its
// marker). Only such folders are ever removed from the recordings folder, each from a descriptor of
// the checked recordings folder (RecordingsFolder::openChecked), its contents by descriptor without
// following a link or entering another mount (FolderRemoval); anything else there is left as it is.

// Deletes the recording's folder with everything in it, when it is a working folder of the
// recorder's own; links inside are removed, never followed.
std::expected<void, std::error_code> discard(const Recoverable& recording);

// Deletes the working folder holding `file` when, after resolving dot and dot-dot components, it
// lies directly inside `recordings`, is the recorder's own and holds no marker. False for every refusal or
// failure.
bool removeWorkingDirectory(const std::filesystem::path& file, const std::filesystem::path& recordings);

// Deletes the recorder's own working folders in `recordings` that hold a marker but nothing of a picture (no
// segment file and no joined movie of more than 1 KiB): a recording stopped before its first
// fragment was written. The folder of the recording under way, `running`, is left alone.
void removeUnreadableRecordings(const std::filesystem::path& recordings,
                                const std::optional<std::filesystem::path>& running);

// Deletes the recorder's own working folders in `recordings` without a marker whose content is
// older than `days`. Every other entry is never touched, whatever its age; failures are ignored.
void pruneOldRecordings(int days, const std::filesystem::path& recordings);

}  // namespace vx::RecoveryStore
