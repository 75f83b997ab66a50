#include "appmodel/AppModel.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <stop_token>
#include <utility>

#include <fmt/format.h>

#include "appmodel/DebounceTimer.h"
#include "appmodel/JobDefaults.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/SettingsStore.h"
#include "capture/PermissionCenter.h"
#include "capture/PermissionSurvey.h"
#include "capture/SourceListing.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/ExportLedger.h"
#include "platform/dispatch/MainQueue.h"
#include "voice/Service/ElevenLabsClient.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBackgroundQueueLabel = "com.vexmara.model.background";

// How long a start waits for the main thread to settle our windows before its first frame: a main
// thread that long away (a modal loop, a stall) leaves them as they are.
constexpr std::chrono::seconds kScreenSettleWait{2};

// The main thread's answer to a start that waits for it on its own thread.
class SettledScreen {
 public:
  void give(bool changed) {
    {
      std::lock_guard lock(mutex_);
      changed_ = changed;
      given_ = true;
    }
    arrived_.notify_all();
  }
  // False when the stop was requested or the answer did not come in time.
  bool wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, stop, kScreenSettleWait, [&] { return given_; }) && changed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any arrived_;
  bool changed_ = false;
  bool given_ = false;
};

std::expected<std::vector<CaptureSource>, std::string> listSessionSources() {
  auto sources = SourceListing::availableSources();
  if (!sources) return std::unexpected(sources.error().message());
  return std::move(*sources);
}

}  // namespace

AppModel::AppModel(AppModelServices services) : services_(std::move(services)) {
  capture_ = std::move(services_.capture);
  jobServices_ = JobDefaults::completed(std::move(services_.jobs));
  autosave_ = std::make_unique<DebounceTimer>(*services_.clock, *services_.mainQueue);
  background_ =
      std::make_unique<SerialQueue>(std::string(kBackgroundQueueLabel), QueuePriority::userInitiated);

  // Loaded before the hook is installed: reading the settings is no assignment to write back.
  recordConfig.set(RecordSettings::load(*services_.settings));
  recordConfig.setAssignmentHook(
      [this](const RecordSettings& settings) { settings.save(*services_.settings); });
  voices.set(ElevenLabsClient::builtInVoices());
  errorMessage.setAssignmentHook([this](const auto&) {
    if (errorDetail.get()) errorDetail.setChanged(std::nullopt);
  });

  // The project a launch opens is read from here on, beside the rest of the start; it reaches the
  // observers on the main thread, once the start is done.
  const std::optional<fs::path> opened = launchProject();
  if (opened) openProject(*opened);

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
    recoverable.set(RecoveryStore::findRecoverable(recordings));
    RecoveryStore::pruneOldRecordings(kPruneAgeDays, recordings);
  }

  const auto screen = permissionStatus->find(Permission::screenRecording);
  showsOnboarding.set(screen == permissionStatus->end() || screen->second != PermissionStatus::granted);

  if (opened) showsOnboarding.set(false);

  installEngineCallbacks();
}

AppModel::~AppModel() {
  alive_.reset();
  jobs_.reset();
  if (const TaskHandle& pending = saveTask.get()) pending->cancel();
  background_.reset();
  autosave_.reset();
  // The recording road's workers call the engine: they end (a start's countdown cut short) first.
  recording_.reset();
  capture_.reset();
}

void MainHandoff::operator()(std::function<void()> task) const {
  // The model is destroyed on the main thread, so a check there cannot race its destruction.
  queue->async([alive = alive, task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

ProjectSaver& AppModel::saver() const {
  return services_.saver != nullptr ? *services_.saver : ProjectSaver::shared();
}

// MARK: - Engine, permissions, sources

void AppModel::installEngineCallbacks() {
  if (!capture_) return;
  // The engine calls these from its own queues; each only queues the change for the main thread.
  const MainHandoff toMain = mainHandoff();
  capture_->onStateChange = [this, toMain](CaptureState state) {
    toMain([this, state] {
      // A new recording starts without the faults of the one before.
      if (captureState->kind() == CaptureState::Kind::idle && state.kind() != CaptureState::Kind::idle)
        recordingFaults.set({});
      captureState.set(state);
    });
  };
  capture_->onDurationChange = [this, toMain](double seconds) {
    toMain([this, seconds] { recordingDuration.set(seconds); });
  };
  capture_->onError = [this, toMain](const CaptureEngineError& error) {
    toMain([this, text = error.message()] { errorMessage.set(text); });
  };
  capture_->beforeFirstFrame = [this, toMain](std::stop_token stop) {
    auto answer = std::make_shared<SettledScreen>();
    toMain([this, answer] {
      countdownOver.set(true);
      const ScreenSettling& settle = settleScreenForRecording.get();
      answer->give(settle && settle());
    });
    return answer->wait(stop);
  };
  capture_->onFault = [this, toMain](const RecordingFault& fault) {
    toMain([this, fault] {
      recordingFaults.mutate([&](auto& faults) { faults.push_back(fault); });
      if (fault.endsRecording()) stopRecording();
    });
  };
}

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

void AppModel::loadSources(Completion done) {
  const auto screen = permissionStatus->find(Permission::screenRecording);
  if (screen == permissionStatus->end() || screen->second != PermissionStatus::granted) {
    if (done) done();
    return;
  }
  isLoadingSources.set(true);
  auto list = services_.listSources ? services_.listSources : listSessionSources;
  background_->async([this, toMain = mainHandoff(), list = std::move(list), done = std::move(done)] {
    auto listed = list();
    toMain([this, listed = std::move(listed), done] {
      if (listed) {
        sources.set(*listed);
        const auto& selected = selectedSourceID.get();
        const bool stillListed =
            selected && std::any_of(listed->begin(), listed->end(),
                                    [&](const CaptureSource& source) { return source.id == *selected; });
        if (!stillListed) {
          selectedSourceID.set(listed->empty() ? std::nullopt
                                               : std::optional<std::string>(listed->front().id));
        }
      } else {
        errorMessage.set(listed.error());
      }
      isLoadingSources.set(false);
      if (done) done();
    });
  });
}

void AppModel::loadSpeechKey() {
  if (!services_.loadSpeechKey) return;
  background_->async([this, toMain = mainHandoff(), load = services_.loadSpeechKey] {
    std::optional<std::string> key = load();
    toMain([this, key = std::move(key)] {
      // A key set while the read ran is the user's newer choice.
      if (!elevenLabsKey.get()) elevenLabsKey.set(key);
    });
  });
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
