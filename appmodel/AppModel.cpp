#include "appmodel/AppModel.h"

#include <ctime>
#include <utility>

#include <fmt/format.h>

#include "appmodel/CameraDirectorJob.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/JobDefaults.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/SettingsStore.h"
#include "appmodel/TranscriptionJob.h"
#include "appmodel/VoiceoverJob.h"
#include "capture/PermissionCenter.h"
#include "capture/PermissionSurvey.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/ExportLedger.h"
#include "platform/dispatch/MainQueue.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackgroundQueueLabel = "com.vexmara.model.background";

}  // namespace

AppModel::AppModel(AppModelServices services) : services_(std::move(services)) {
  jobServices_ = JobDefaults::completed(std::move(services_.jobs));
  projectFiles_ =
      std::make_unique<ProjectFiles>(*this, services_.saver, *services_.clock, *services_.mainQueue,
                                     std::move(services_.launchRead), services_.recording);
  background_ =
      std::make_unique<SerialQueue>(std::string(kBackgroundQueueLabel), QueuePriority::userInitiated);
  const JobContext jobs{*this, *jobs_, jobServices_};
  exporting_ = std::make_unique<ProjectExport>(jobs);
  transcription_ = std::make_unique<TranscriptionJob>(jobs);
  faceTracking_ = std::make_unique<FaceTrackingJob>(jobs);
  cameraDirector_ = std::make_unique<CameraDirectorJob>(jobs);
  sensitiveScan_ = std::make_unique<SensitiveScanJob>(jobs);
  voiceover_ = std::make_unique<VoiceoverJob>(jobs, *background_, services_.loadSpeechKey);

  recordingRoad_ =
      std::make_unique<RecordingRoad>(*this, *services_.settings, *background_, std::move(services_.capture),
                                      services_.listSources, services_.recording);
  errorMessage.setAssignmentHook([this](const auto&) {
    if (errorDetail.get()) errorDetail.setChanged(std::nullopt);
  });

  // The project a launch opens is read from here on, beside the rest of the start; it reaches the
  // observers on the main thread, once the start is done.
  const std::optional<fs::path> opened = launchProject();
  if (opened) projectFiles_->openProject(*opened);

  refreshPermissions();

  // What exports of a killed run left behind: their hidden partial movies and claimed names. The
  // user last saw such an export running, so they hear that it never finished.
  if (const auto exporting = ExportLedger::defaultFolder();
      exporting && ExportLedger::sweep(*exporting).files > 0)
    notice.set(Notice{std::string(kUnfinishedExportTitle), std::string(kUnfinishedExportMessage)});
  // Packages a killed run was building: their recordings are still offered for recovery.
  if (const fs::path staging = stagingFolder(); !staging.empty()) {
    std::error_code ignored;
    fs::remove_all(staging / std::string(kBuildingFolderName), ignored);
  }
  // What saves killed in an earlier run left in projects that may not be opened again for a long
  // while; a package being written now is passed over.
  background_->async([folders = std::vector<fs::path>{stagingFolder(), projectsFolder()}] {
    for (const fs::path& folder : folders) {
      if (!folder.empty()) (void)ProjectPackage::removeSaveLeftoversInPackages(folder);
    }
  });
  const fs::path recordings = recordingsFolder();
  if (!recordings.empty()) {
    RecoveryStore::removeUnreadableRecordings(recordings, std::nullopt);
    recordingRoad_->recoverable.set(RecoveryStore::findRecoverable(recordings));
    RecoveryStore::pruneOldRecordings(kPruneAgeDays, recordings);
  }

  const auto screen = permissionStatus->find(Permission::screenRecording);
  showsOnboarding.set(screen == permissionStatus->end() || screen->second != PermissionStatus::granted);

  if (opened) showsOnboarding.set(false);
}

AppModel::~AppModel() {
  alive_.reset();
  jobs_.reset();
  // An autosave not begun is cancelled, and its timer ends.
  projectFiles_.reset();
  background_.reset();
  // The recording road's workers call the engine: they end (a start's countdown cut short) before
  // the engine goes with the road.
  recordingRoad_.reset();
}

// MARK: - Permissions

PermissionStatus AppModel::permissions(Permission permission) const {
  if (services_.permissionStatus) return services_.permissionStatus(permission);
  return PermissionCenter().status(permission);
}

void AppModel::refreshPermissions() {
  std::set<Permission> missing;
  for (const Permission permission : allCases<Permission>()) {
    const bool found = services_.deviceFound        ? services_.deviceFound(permission)
                       : services_.permissionStatus ? true
                                                    : PermissionCenter().deviceFound(permission);
    if (!found) missing.insert(permission);
  }
  // Set before the statuses, whose observers read it.
  missingDevices.set(std::move(missing));
  std::map<Permission, PermissionStatus> read;
  if (services_.permissionStatus) {
    for (const Permission permission : allCases<Permission>()) read[permission] = permissions(permission);
  } else if (services_.firstPermissions) {
    read = services_.firstPermissions();
    services_.firstPermissions = nullptr;
  } else {
    read = PermissionSurvey().take();
  }
  writePermissions(read);
}

void AppModel::readDeferredPermissions() {
  const std::set<Permission> unread = unreadPermissions();
  if (unread.empty()) return;
  background_->async([toMain = mainHandoff(), this, unread] {
    std::map<Permission, PermissionStatus> read;
    const PermissionCenter center;
    for (const Permission permission : unread) read[permission] = center.status(permission);
    toMain([this, read = std::move(read)]() mutable {
      // A refresh since read them later than this did.
      std::erase_if(read, [this](const auto& entry) { return permissionStatus->contains(entry.first); });
      writePermissions(read);
    });
  });
}

std::set<Permission> AppModel::unreadPermissions() const {
  std::set<Permission> unread;
  for (const Permission permission : allCases<Permission>()) {
    if (!permissionStatus->contains(permission)) unread.insert(permission);
  }
  return unread;
}

void AppModel::writePermissions(const std::map<Permission, PermissionStatus>& read) {
  std::map<Permission, std::string> reasons = permissionReasons.get();
  for (const auto& [permission, status] : read) {
    reasons.erase(permission);
    // Injected statuses come with no reasons.
    if (status == PermissionStatus::denied && !services_.permissionStatus) {
      if (auto reason = PermissionCenter().deniedReason(permission)) reasons[permission] = std::move(*reason);
    }
  }
  // Before the statuses, whose observers read them.
  permissionReasons.set(std::move(reasons));
  for (const auto& [permission, status] : read) {
    permissionStatus.mutate([&](auto& statuses) { statuses[permission] = status; });
  }
}

// MARK: - Launch arguments and names

std::optional<std::string> AppModel::launchArgument(std::span<const std::string> arguments,
                                                    std::string_view key) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != key) continue;
    if (i + 1 < arguments.size()) return arguments[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<fs::path> AppModel::launchProject(std::span<const std::string> arguments) {
  const std::optional<std::string> opened = launchArgument(arguments, kOpenArgument);
  if (!opened) return std::nullopt;
  std::error_code ignored;
  fs::path url = fs::absolute(fs::path(*opened), ignored);
  if (url.empty()) url = *opened;
  return url;
}

std::optional<std::string> AppModel::launchArgument(std::string_view key) const {
  return launchArgument(services_.arguments, key);
}

std::string AppModel::suggestedName(Date now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("Demo {:04}-{:02}-{:02} at {:02}.{:02}.{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// MARK: - Work that outlives a step

std::optional<ProjectTicket> AppModel::openProjectTicket() const {
  if (!project.get() || !package.get()) return std::nullopt;
  return ProjectTicket{project->value().id, package->value().url};
}

bool AppModel::isOpen(const ProjectTicket& ticket) const { return openProjectTicket() == ticket; }

}  // namespace vx
