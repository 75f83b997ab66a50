#pragma once
// What the desktop is asked about files: the file manager showing one selected, a folder's custom
// icon. Through GIO, in the module of the desktop's bus (DesktopBusModule.h), loaded with the first
// call; without it both answer false.

#include <filesystem>
#include <string>

namespace vx::DesktopFiles {

// The file manager on the session bus (org.freedesktop.FileManager1.ShowItems) shows the file at
// `uri` selected. Blocks for at most a few seconds: call it off the main thread.
bool showInFileManager(const std::string& uri);

// The file manager's custom icon of `folder` (GIO's metadata::custom-icon) is the picture `image`.
bool setCustomIcon(const std::filesystem::path& folder, const std::filesystem::path& image);

}  // namespace vx::DesktopFiles
