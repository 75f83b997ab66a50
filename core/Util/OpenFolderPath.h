#pragma once
// Where an open folder lies now, and a path that reaches a file in it through its descriptor, so
// that a folder checked once is the one written into even when its name is given to another
// (a link) meanwhile.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vx::OpenFolderPath {

// The folder's absolute path as the kernel names it now; nothing once it has been removed.
std::optional<std::filesystem::path> current(int folderFD);

// "/proc/self/fd/<fd>/<name>": the file `name` of the open folder, for code that opens by path
// (FFmpeg); valid while the descriptor is open.
std::filesystem::path through(int folderFD, std::string_view name);

}  // namespace vx::OpenFolderPath
