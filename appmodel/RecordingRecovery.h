#pragma once
// Bringing back a recording that never finished: its segments joined into one movie beside them
// and a capture result put together from what is on disk, for the same project building as a
// recording that was stopped. The in-progress marker is left alone here; it goes only once the
// project has been built, so that a failed build is still offered (and never pruned).

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "appmodel/Notice.h"
#include "capture/CaptureError.h"
#include "capture/CaptureResult.h"
#include "capture/RecoveryStore.h"
#include "core/Util/UUID.h"

namespace vx::RecordingRecovery {

// Microphone and camera files this short, or unreadable, are left out.
inline constexpr double kMinimumMediaSeconds = 0.5;
inline constexpr double kAssumedScaleFactor = 2.0;

// A recovered recording ready to be built, and the segment files its join left out, each with why.
struct Prepared {
  CaptureResult result;
  std::vector<std::string> refused;
};

// Joins the segments into "recording.mov" in the working folder (away from the main thread) and
// gives the capture result of the recording: its checkpointed metadata (or empty metadata of the
// manifest's size) lasting as long as the joined movie, and the first kept "microphone…" and
// "camera…" files. `mediaDuration` measures those files (empty: FFmpeg reads them).
std::expected<Prepared, CaptureError> prepare(
    const RecoveryStore::Recoverable& recording,
    const std::function<std::optional<double>(const std::filesystem::path&)>& mediaDuration = {});

// What the person is told when segments were left out of a recovered recording; nothing when none was.
std::optional<Notice> refusalNotice(const std::vector<std::string>& refused);

// `found` without the recording whose working folder is `running` (the recording under way now,
// whose marker is in place because it is not finished yet).
std::vector<RecoveryStore::Recoverable> offered(std::vector<RecoveryStore::Recoverable> found,
                                                const std::optional<std::filesystem::path>& running);

// The recordings being recovered now: a second recovery of one of them is refused while the first
// runs. Used on the main thread only.
class RecoveriesInFlight {
 public:
  // False when `id` is being recovered already.
  bool begin(const UUID& id) { return ids_.insert(id).second; }
  void end(const UUID& id) { ids_.erase(id); }
  bool contains(const UUID& id) const { return ids_.contains(id); }

 private:
  std::set<UUID> ids_;
};

}  // namespace vx::RecordingRecovery
