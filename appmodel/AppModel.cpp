#include "appmodel/AppModel.h"

#include <sys/statvfs.h>

#include <ctime>
#include <utility>

#include <fmt/format.h>

#include "appmodel/AppModelServices.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/JobDefaults.h"
#include "appmodel/JobThreads.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/SettingsStore.h"
#include "appmodel/TranscriptionJob.h"
#include "appmodel/VoiceoverJob.h"
#include "capture/FolderRemoval.h"
#include "capture/RecordingsFolder.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/ExportLedger.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackgroundQueueLabel = "com.vexmara.model.background";

}  // namespace

AppModel::AppModel(AppModelServices services)
    : services_(std::make_unique<AppModelServices>(std::move(services))),
      jobs_(std::make_unique<JobThreads>()) {
  services_->jobs = JobDefaults::completed(std::move(services_->jobs));
  messages_ = std::make_unique<Messages>();
  document_ = std::make_unique<OpenDocument>(OpenDocument::Hooks{
      .changed = [this] { projectFiles_->scheduleSave(); },
      .steppingThroughHistory = [this] { withdrawCursorSmoothing(); },
  });
  projectFiles_ =
      std::make_unique<ProjectFiles>(*this, services_->saver, *services_->clock, *services_->mainQueue,
                                     std::move(services_->launchRead), services_->recording);
  background_ =
      std::make_unique<SerialQueue>(std::string(kBackgroundQueueLabel), QueuePriority::userInitiated);
  permissions_ = std::make_unique<PermissionReadings>(
      PermissionReadings::Probes{services_->permissionStatus, std::move(services_->firstPermissions),
                                 services_->deviceFound},
      *background_, mainHandoff());
  const JobContext jobs{*this, *jobs_, services_->jobs};
  exporting_ = std::make_unique<ProjectExport>(jobs);
  transcription_ = std::make_unique<TranscriptionJob>(jobs);
  faceTracking_ = std::make_unique<FaceTrackingJob>(jobs);
  cameraDirector_ = std::make_unique<CameraDirectorJob>(jobs);
  sensitiveScan_ = std::make_unique<SensitiveScanJob>(jobs);
  voiceover_ = std::make_unique<VoiceoverJob>(jobs, *background_, services_->loadSpeechKey);

  recordingRoad_ = std::make_unique<RecordingRoad>(*this, *services_->settings, *background_,
                                                   std::move(services_->capture), services_->listSources,
                                                   services_->recording);

  // The project a launch opens is read from here on, beside the rest of the start; it reaches the
  // observers on the main thread, once the start is done.
  const std::optional<fs::path> opened = launchProject();
  if (opened) projectFiles_->openProject(*opened);

  permissions_->refreshPermissions();

  // What exports of a killed run left behind: their hidden partial movies and claimed names. The
  // user last saw such an export running, so they hear that it never finished.
  if (const auto exporting = ExportLedger::defaultFolder();
      exporting && ExportLedger::sweep(*exporting).files > 0)
    messages_->notice.set(Notice{std::string(kUnfinishedExportTitle), std::string(kUnfinishedExportMessage)});
  // Packages a killed run was building: their recordings are still offered for recovery.
  if (const fs::path staging = stagingFolder(); !staging.empty()) {
    if (const auto folder = RecordingsFolder::openChecked(staging))
      (void)FolderRemoval::removeFolder(folder->get(), std::string(kBuildingFolderName));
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
    // A recordings folder that may not be used is told at once: it is neither recorded into nor
    // cleaned, and what it holds stays as it is.
    if (const auto checked = RecordingsFolder::openChecked(recordings);
        !checked && checked.error().kind != RecordingsFolderError::Kind::unreachable)
      messages_->notice.set(Notice{std::string(kRecordingsFolderRefusedTitle), checked.error().message()});
    RecoveryStore::removeUnreadableRecordings(recordings, std::nullopt);
    recordingRoad_->recoverable.set(RecoveryStore::findRecoverable(recordings));
    RecoveryStore::pruneOldRecordings(kPruneAgeDays, recordings);
  }

  // A full disk under Vexmara's own folders is told at once, as a recording that meets one is,
  // rather than found out by a save that fails later.
  if (const fs::path staging = stagingFolder(); !staging.empty() && !messages_->notice.get()) {
    struct statvfs disk {};
    if (::statvfs(staging.c_str(), &disk) == 0 &&
        std::uintmax_t{disk.f_bavail} * disk.f_frsize < kLeastFreeBytes)
      messages_->notice.set(
          Notice{std::string(kDiskFullTitle),
                 fmt::format("There is no room left on the disk that holds {}, so recordings and "
                             "unsaved projects can't be kept there until some room is made.",
                             staging.parent_path().string())});
  }

  const auto& statuses = permissions_->permissionStatus.get();
  const auto screen = statuses.find(Permission::screenRecording);
  showsOnboarding.set(screen == statuses.end() || screen->second != PermissionStatus::granted);

  if (opened) showsOnboarding.set(false);

  recordingRoad_->installEngineCallbacks();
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
  return launchArgument(services_->arguments, key);
}

std::optional<fs::path> AppModel::launchProject() const { return launchProject(services_->arguments); }

std::string AppModel::suggestedName(Date now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  return fmt::format("Demo {:04}-{:02}-{:02} at {:02}.{:02}.{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

// MARK: - Work that outlives a step

MainHandoff AppModel::mainHandoff() const { return MainHandoff{services_->mainQueue, aliveWeak_}; }

}  // namespace vx
