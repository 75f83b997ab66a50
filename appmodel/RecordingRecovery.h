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
#include <string_view>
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

// Seconds by which a recovered microphone may end before the picture without a word: what the
// sound server had not yet handed over when the recording was cut off.
inline constexpr double kMicrophoneShortfallSeconds = 2;

// A recovered recording ready to be built, the segment files its join left out, each with why, and
// a sentence for each part of it that was recorded and does not come back (whole or in part).
struct Prepared {
  CaptureResult result;
  std::vector<std::string> refused;
  std::vector<std::string> missing;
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
inline constexpr std::string_view kRecoveredTitle = "The recording was recovered";
inline constexpr std::string_view kPartlyRecoveredTitle = "Part of the recording could not be recovered";
inline constexpr std::string_view kRecoveredSentence =
    "Vexmara ended before this recording was stopped. It was recovered from what had reached the disk.";
// What the person is told of a recovered recording, once, as it opens: that it was recovered after
// an unexpected end, then the segments left out and the parts that did not come back.
Notice recoveryNotice(const Prepared& prepared);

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
