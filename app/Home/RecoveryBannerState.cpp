#include "app/Home/RecoveryBannerState.h"

#include <sys/stat.h>

#include "app/Home/DateText.h"
#include "core/Util/Timecode.h"

namespace vx::RecoveryBannerState {

namespace fs = std::filesystem;

std::vector<Card> cards(const std::vector<RecoveryStore::Recoverable>& recordings,
                        const std::set<UUID>& recovering) {
  std::vector<Card> shown;
  shown.reserve(recordings.size());
  for (const RecoveryStore::Recoverable& recording : recordings) {
    std::string detail = Timecode::format(recording.estimatedDuration, false, 60, false);
    detail += " captured on ";
    detail += DateText::abbreviated(recording.marker.startedAt);
    std::optional<std::string> note;
    if (recording.markerProblem) {
      note =
          "Its marker could not be read (" + *recording.markerProblem + "); it comes back from its segments.";
    } else if (recording.manifestProblem) {
      note = "Its list of segments could not be read (" + *recording.manifestProblem +
             "); it comes back from the segments that play.";
    }
    shown.push_back(Card{recording.id(), std::string(kTitle), std::move(detail), std::move(note),
                         !recovering.contains(recording.id())});
  }
  return shown;
}

bool mayDiscard(const fs::path& directory, const fs::path& recordingsFolder) {
  if (directory.empty() || !directory.is_absolute()) return false;
  struct stat own {};
  if (lstat(directory.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return false;
  fs::path normal = directory.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  // The folder's own name must be a plain name: ".." would name the recordings folder's parent.
  const fs::path name = normal.filename();
  if (name.empty() || name == "." || name == "..") return false;
  std::error_code error;
  const fs::path parent = fs::canonical(normal.parent_path(), error);
  if (error) return false;
  const fs::path recordings = fs::canonical(recordingsFolder, error);
  if (error) return false;
  return parent == recordings;
}

}  // namespace vx::RecoveryBannerState
