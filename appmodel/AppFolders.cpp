#include "appmodel/AppFolders.h"

#include <algorithm>

#include "capture/RecordingsFolder.h"
#include "core/Project/XDGUserDirectory.h"

namespace vx::AppFolders {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStagingName = "Unsaved";
constexpr const char* kProjectsName = "Vexmara";
constexpr const char* kVideosKey = "VIDEOS";
constexpr const char* kVideosFallback = "Videos";

// "…/Vexmara", the application's own folder in the user's data folder.
fs::path applicationDataFolder() {
  if (auto recordings = RecordingsFolder::defaultLocation()) return recordings->parent_path();
  return fs::temp_directory_path() / "Vexmara";
}

}  // namespace

fs::path stagingDirectory() {
  const fs::path folder = applicationDataFolder() / kStagingName;
  (void)RecordingsFolder::create(folder);
  return folder;
}

fs::path projectsDirectory() {
  const auto videos = XDGUserDirectory::locate(kVideosKey, kVideosFallback);
  const fs::path folder = videos ? *videos / kProjectsName : applicationDataFolder() / "Projects";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

bool isInside(const fs::path& path, const fs::path& folder) {
  std::error_code error;
  const fs::path resolvedFolder = fs::canonical(folder, error);
  if (error) return false;
  const fs::path resolvedPath = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return false;
  return std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolvedPath.begin(), resolvedPath.end())
             .first == resolvedFolder.end();
}

}  // namespace vx::AppFolders
