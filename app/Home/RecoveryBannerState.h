#pragma once
// What the recovery banner shows for each unfinished recording, and which folder a "Discard" may
// delete.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/RecoveryStore.h"
#include "core/Util/UUID.h"

namespace vx::RecoveryBannerState {

inline constexpr std::string_view kTitle = "We found an unfinished recording";
inline constexpr std::string_view kRecover = "Recover";
inline constexpr std::string_view kDiscard = "Discard";

struct Card {
  UUID id;
  std::string title;
  // "1:15 captured on Dec 17, 2026 at 6:39 PM".
  std::string detail;
  // Why the recording's marker could not be read, for one offered from its segments alone:
  // "Its marker could not be read (it is empty); it comes back from its segments."
  std::optional<std::string> note;
  // False while this recording's recovery runs, so that one folder is never joined twice at once.
  bool canRecover = true;

  bool operator==(const Card&) const = default;
};

// One card per recording, in the model's order (newest start first).
std::vector<Card> cards(const std::vector<RecoveryStore::Recoverable>& recordings,
                        const std::set<UUID>& recovering);

// Whether `directory` may be deleted as an unfinished recording's working folder: a real folder (no
// link), directly inside `recordingsFolder` as the file system sees it. Asked again at the moment
// of the deletion, since the folder may have been replaced since it was listed.
bool mayDiscard(const std::filesystem::path& directory, const std::filesystem::path& recordingsFolder);

}  // namespace vx::RecoveryBannerState
