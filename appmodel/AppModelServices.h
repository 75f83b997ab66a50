#pragma once
// What the application model is made with: the program's entry fills one in, tests put fakes in it.

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/JobServices.h"
#include "appmodel/RecordingServices.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureSource.h"
#include "capture/Permission.h"
#include "platform/dispatch/Clock.h"

namespace vx {

class MainQueue;
class ProjectReadAhead;
class ProjectSaver;
class SettingsStore;

// What the model calls. Pointers must outlive the model; empty members take the system's own.
struct AppModelServices {
  // Required: where every result is handed back to the main thread.
  MainQueue* mainQueue = nullptr;
  // Required: where the record settings persist.
  SettingsStore* settings = nullptr;
  // Times the autosave.
  const Clock* clock = &hostClock();
  // Null: ProjectSaver::shared().
  ProjectSaver* saver = nullptr;
  // The process arguments as the system gave them, executable first, copied before a toolkit
  // removes the options it takes for itself.
  std::vector<std::string> arguments;
  // The engine the model owns; null leaves the model without one (editing only).
  std::unique_ptr<CaptureEngine> capture;
  // The permission states; empty: a PermissionCenter's probes.
  std::function<PermissionStatus(Permission)> permissionStatus;
  // Where `permissionStatus` is empty: the probes' first reading, begun before the model was made
  // (a launch asks them while the toolkit starts), called once; empty: the first reading probes
  // as every later one does. The permissions it leaves out are read by readDeferredPermissions.
  std::function<std::map<Permission, PermissionStatus>()> firstPermissions;
  // The project the launch opens, read ahead of the model (see ProjectReadAhead); the model's
  // first open takes it, where it is the same package. Null: the open reads the package.
  std::shared_ptr<ProjectReadAhead> launchRead;
  // Whether a permission's device is there at all; empty: a PermissionCenter's probe, or every
  // device found where `permissionStatus` is given.
  std::function<bool(Permission)> deviceFound;
  // The recordable sources, or the failure's sentence. Called off the main thread; empty: the
  // session's X display.
  std::function<std::expected<std::vector<CaptureSource>, std::string>()> listSources;
  // The stored speech-service key. Called off the main thread; empty: no key is loaded.
  std::function<std::optional<std::string>()> loadSpeechKey;
  // Folder overrides; absent: RecoveryStore::defaultDirectory(), stagingDirectory() and
  // projectsDirectory().
  std::optional<std::filesystem::path> recordingsDirectory;
  std::optional<std::filesystem::path> stagingDirectory;
  std::optional<std::filesystem::path> projectsDirectory;
  RecordingServices recording;
  // What the long jobs call; empty members take the system's own.
  JobServices jobs;
};

}  // namespace vx
