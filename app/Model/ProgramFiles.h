#pragma once
// The two files of the vexmara program: the small launcher people start (`vexmara`), which claims
// the one instance or hands over to it, and the application's image it then becomes
// (`vexmara-app`). Installed, the image is private to the package, in <prefix>/lib/vexmara beside
// <prefix>/bin; in a build tree or a folder the programs were copied into, it sits beside the
// launcher.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vx::ProgramFiles {

inline constexpr std::string_view kLauncherName = "vexmara";
inline constexpr std::string_view kImageName = "vexmara-app";

// Where the launcher at `launcher` looks for the image, in order.
std::vector<std::filesystem::path> imageCandidates(const std::filesystem::path& launcher);

// The launcher that starts the image at `image`; any other program is its own launcher.
std::filesystem::path launcher(const std::filesystem::path& image);

// The running program's file (/proc/self/exe); after the file was replaced, the path it had.
std::optional<std::filesystem::path> ownFile();

// The variable in which the launcher names itself to the image it becomes.
inline constexpr const char* kLauncherVariable = "VEXMARA_LAUNCHER";

// What a person starts to get this program again: the launcher when this is the image (the one
// named in kLauncherVariable when that launcher's image is this very file, else launcher()).
std::optional<std::filesystem::path> ownLauncher();

}  // namespace vx::ProgramFiles
