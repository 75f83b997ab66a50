#pragma once
// The file manager's calls through GIO, inside the module of the desktop's bus (DesktopFiles.h
// says what they do).

#include <filesystem>
#include <string>

namespace vx::GioDesktopFiles {

bool showInFileManager(const std::string& uri);
bool setCustomIcon(const std::filesystem::path& folder, const std::filesystem::path& image);

}  // namespace vx::GioDesktopFiles
