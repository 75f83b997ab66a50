#pragma once
// "Show in Files": a file shown selected in the desktop's file manager.

#include <filesystem>
#include <string_view>

namespace vx::FileViewer {

// Asks the file manager on the session bus (org.freedesktop.FileManager1.ShowItems) to show `file`
// selected, else opens its folder with xdg-open, found along `searchPath` (a PATH-style list) and
// started detached. Blocks for at most a few seconds on the bus: call it off the main thread.
// Returns whether either took it: false when there is neither, or xdg-open answered that it could
// open nothing (no file manager), which it does within a moment.
bool reveal(const std::filesystem::path& file, std::string_view searchPath);
// The same along this process's PATH.
bool reveal(const std::filesystem::path& file);
// Opens `folder` itself with xdg-open (waiting a moment for its answer, as above).
bool openFolder(const std::filesystem::path& folder, std::string_view searchPath);
bool openFolder(const std::filesystem::path& folder);

}  // namespace vx::FileViewer
