#pragma once
// The one-instance lock and the hand-over to the instance that holds it, without Qt, so that the
// launcher settles a later launch before the application's libraries load. The first instance's
// side (listening, reading what later launches send) is SingleInstance.

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

enum class InstanceRole {
  // This process is the one instance; it listens for later launches.
  first,
  // Another instance runs and took the arguments.
  handedOff,
  // Another instance holds the lock but could not be reached.
  unreachable,
  // The folder is not this user's alone (kRefusedMessage says so): another user could hold the
  // lock there and take the arguments.
  refused,
};

namespace InstanceClaim {

inline constexpr std::string_view kLockName = "vexmara.lock";
inline constexpr std::string_view kSocketName = "vexmara.socket";
// How long a later launch tries to reach the first (which may still be starting).
inline constexpr std::chrono::milliseconds kReachTime{10000};
// The environment variable through which the launcher hands the lock it holds to the image.
inline constexpr const char* kInheritedLockVariable = "VEXMARA_INSTANCE_LOCK";

inline constexpr std::string_view kRefusedMessage =
    "Vexmara can't start: the folder for its one-instance lock belongs to another user or others "
    "can write into it.";

// $XDG_RUNTIME_DIR, else the private folder the agent socket lives in, else a folder of this
// user's (mode 0700) in the temporary folder.
std::filesystem::path defaultFolder();

// Whether `folder` is a folder (not a link) of this user's that no other user can write into.
bool isPrivateFolder(const std::filesystem::path& folder);

// The lock in `folder`, held by the returned descriptor (close-on-exec); nothing when another
// process holds it or the file cannot be opened.
std::optional<int> takeLock(const std::filesystem::path& folder);

// Sends `line` to the instance listening at `socketPath` and waits for its acknowledgement,
// retrying until `within` has passed.
bool handOver(const std::filesystem::path& socketPath, std::string_view line, std::chrono::milliseconds within);

// The line a later launch sends: its arguments as one JSON array and a new line.
std::string encode(std::span<const std::string> arguments);

// Takes the lock in `folder` (its descriptor into `lockFD`), or hands `arguments` to the instance
// that has it; a holder that lets go of the lock within `within` leaves it to this claim.
InstanceRole claim(const std::filesystem::path& folder, std::span<const std::string> arguments, int& lockFD,
                   std::chrono::milliseconds within = kReachTime);

// Leaves the held lock open across the coming exec and names it in the environment.
void passOn(int lockFD);

// The lock the launcher passed on, when it is the lock file of `folder` and held by this process;
// the variable is removed either way, so that no program started later sees it.
std::optional<int> inherited(const std::filesystem::path& folder);

}  // namespace InstanceClaim
}  // namespace vx
