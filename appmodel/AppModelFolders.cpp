// The folders the model keeps projects and recordings in.
#include "appmodel/AppModel.h"

#include "appmodel/AppModelServices.h"
#include "capture/RecordingsFolder.h"
#include "capture/RecoveryStore.h"
#include "core/Project/XDGUserDirectory.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAppFolder = "Vexmara";
constexpr std::string_view kUnsavedFolder = "Unsaved";

void makeFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
}

}  // namespace

fs::path AppModel::stagingDirectory() {
  // Beside the recordings folder ("Vexmara/Recordings" in the user's data folder), and as private.
  fs::path folder;
  if (auto recordings = RecordingsFolder::defaultLocation()) {
    folder = recordings->parent_path() / kUnsavedFolder;
  } else if (auto home = XDGUserDirectory::homeFolder()) {
    folder = *home / kAppFolder / kUnsavedFolder;
  } else {
    return {};
  }
  (void)RecordingsFolder::create(folder);
  return folder;
}

fs::path AppModel::projectsDirectory() {
  fs::path folder;
  if (auto videos = XDGUserDirectory::locate("VIDEOS", "Videos")) {
    folder = *videos / kAppFolder;
  } else if (auto home = XDGUserDirectory::homeFolder()) {
    folder = *home / kAppFolder;
  } else {
    return {};
  }
  makeFolder(folder);
  return folder;
}

fs::path AppModel::stagingFolder() const {
  if (services_->stagingDirectory) {
    makeFolder(*services_->stagingDirectory);
    return *services_->stagingDirectory;
  }
  return stagingDirectory();
}

fs::path AppModel::projectsFolder() const {
  if (services_->projectsDirectory) {
    makeFolder(*services_->projectsDirectory);
    return *services_->projectsDirectory;
  }
  return projectsDirectory();
}

fs::path AppModel::recordingsFolder() const {
  if (services_->recordingsDirectory) return *services_->recordingsDirectory;
  if (auto folder = RecoveryStore::defaultDirectory()) return *folder;
  return {};
}

}  // namespace vx
