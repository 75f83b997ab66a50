// The recording road's settings, sources and engine; starting and stopping a recording, and what
// follows a stop: the project built, the working folder cleaned up and the editor brought forward.
#include "appmodel/RecordingRoad.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <utility>

#include "appmodel/AppModel.h"
#include "appmodel/LostTrackMessage.h"
#include "appmodel/Messages.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoadWork.h"
#include "appmodel/SettingsStore.h"
#include "capture/CaptureEngine.h"
#include "capture/Permission.h"
#include "capture/SourceListing.h"

namespace vx {

namespace {

// The stop failed because the disk a fault already told of could not take the finished recording.
bool diskFaultCouldNotFinish(const CaptureEngineError& error, const std::vector<RecordingFault>& faults) {
  const CaptureError* cause = error.captureError();
  if (!cause) return false;
  const auto told = [&](RecordingFault::Kind kind) {
    return std::ranges::find(faults, kind, &RecordingFault::kind) != faults.end();
  };
  switch (cause->kind()) {
    case CaptureError::Kind::readOnlyDiskToFinish:
      return told(RecordingFault::Kind::diskReadOnly);
    case CaptureError::Kind::noRoomToFinish:
      return told(RecordingFault::Kind::diskFull);
    default:
      return false;
  }
}

bool isGranted(const std::map<Permission, PermissionStatus>& statuses, Permission permission) {
  const auto found = statuses.find(permission);
  return found != statuses.end() && found->second == PermissionStatus::granted;
}

// How long a start waits for the main thread to settle our windows before its first frame: a main
// thread that long away (a modal loop, a stall) leaves them as they are.
constexpr std::chrono::seconds kScreenSettleWait{2};

// The main thread's answer to a start that waits for it on its own thread.
class SettledScreen {
 public:
  void give(std::optional<std::vector<ScreenPatch>> changed) {
    {
      std::lock_guard lock(mutex_);
      changed_ = std::move(changed);
      given_ = true;
    }
    arrived_.notify_all();
  }
  // None when the stop was requested or the answer did not come in time.
  std::optional<std::vector<ScreenPatch>> wait(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, stop, kScreenSettleWait, [&] { return given_; })) return std::nullopt;
    return std::move(changed_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any arrived_;
  std::optional<std::vector<ScreenPatch>> changed_;
  bool given_ = false;
};

std::expected<std::vector<CaptureSource>, std::string> listSessionSources() {
  auto sources = SourceListing::availableSources();
  if (!sources) return std::unexpected(sources.error().message());
  return std::move(*sources);
}

}  // namespace

RecordingRoad::RecordingRoad(AppModel& model, SettingsStore& settings, SerialQueue& background,
                             std::unique_ptr<CaptureEngine> engine, SourceLister listSources,
                             RecordingServices services)
    : model_(model),
      background_(background),
      listSources_(listSources ? std::move(listSources) : SourceLister(listSessionSources)),
      services_(std::move(services)),
      engine_(std::move(engine)) {
  // Loaded before the hook is installed: reading the settings is no assignment to write back.
  recordConfig.set(RecordSettings::load(settings));
  recordConfig.setAssignmentHook([&settings](const RecordSettings& changed) { changed.save(settings); });
}

RecordingRoad::~RecordingRoad() = default;

RecordingRoad::Work& RecordingRoad::work() {
  if (!work_) work_ = std::make_unique<Work>();
  return *work_;
}

SerialQueue& RecordingRoad::workQueue() { return work().workQueue; }

void RecordingRoad::installEngineCallbacks() {
  if (!engine_) return;
  // The engine calls these from its own queues; each only queues the change for the main thread.
  const MainHandoff toMain = model_.mainHandoff();
  engine_->onStateChange = [this, toMain](CaptureState state) {
    toMain([this, state] {
      // A new recording starts without the faults of the one before.
      if (captureState->kind() == CaptureState::Kind::idle && state.kind() != CaptureState::Kind::idle) {
        recordingFaults.set({});
        faultKeptForRecovery.set(false);
      }
      captureState.set(state);
    });
  };
  engine_->onDurationChange = [this, toMain](double seconds) {
    toMain([this, seconds] { recordingDuration.set(seconds); });
  };
  engine_->onError = [this, toMain](const CaptureEngineError& error) {
    toMain([this, text = error.message()] { model_.messages().errorMessage.set(text); });
  };
  engine_->beforeFirstFrame = [this, toMain](std::stop_token stop) {
    auto answer = std::make_shared<SettledScreen>();
    toMain([this, answer] {
      countdownOver.set(true);
      const ScreenSettling& settle = settleScreenForRecording.get();
      answer->give(settle ? settle() : std::nullopt);
    });
    return answer->wait(stop);
  };
  // The person stopped sharing the screen from the desktop's own indicator: their Stop.
  engine_->onStopRequested = [this, toMain] { toMain([this] { stopRecording(); }); };
  engine_->onFault = [this, toMain](const RecordingFault& fault) {
    toMain([this, fault] {
      // The stop is under way before the fault is told, so that whoever tells it can wait for the
      // stop's outcome (whether the recording could be finished) and say it in the same words.
      if (fault.endsRecording()) stopRecording();
      recordingFaults.mutate([&](auto& faults) { faults.push_back(fault); });
    });
  };
}

void RecordingRoad::loadSources(Completion done) {
  const auto& statuses = model_.permissionReadings().permissionStatus.get();
  const auto screen = statuses.find(Permission::screenRecording);
  if (screen == statuses.end() || screen->second != PermissionStatus::granted) {
    if (done) done();
    return;
  }
  isLoadingSources.set(true);
  background_.async([this, toMain = model_.mainHandoff(), list = listSources_, done = std::move(done)] {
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
        model_.messages().errorMessage.set(listed.error());
      }
      isLoadingSources.set(false);
      if (done) done();
    });
  });
}

std::vector<RecoveryStore::Recoverable> RecordingRoad::offeredRecordings() const {
  const std::filesystem::path folder = model_.recordingsFolder();
  if (folder.empty()) return {};
  std::optional<std::filesystem::path> running;
  if (engine_ && engine_->state() != CaptureState::idle()) running = engine_->recordingFolder();
  auto offered = RecordingRecovery::offered(RecoveryStore::findRecoverable(folder), running);
  if (work_) offered = RecordingRecovery::offered(std::move(offered), work_->building);
  return offered;
}

CaptureConfiguration RecordingRoad::captureConfiguration(const CaptureTarget& target) const {
  const RecordSettings settings = recordConfig->clampedForCapture();
  const auto& statuses = model_.permissionReadings().permissionStatus.get();
  CaptureConfiguration c;
  c.target = target;
  c.fps = settings.fps;
  c.maxDimension = settings.maxDimension;
  c.capturesSystemAudio = settings.capturesSystemAudio;
  c.capturesMicrophone = settings.capturesMicrophone && isGranted(statuses, Permission::microphone);
  c.capturesCamera = settings.capturesCamera && isGranted(statuses, Permission::camera);
  c.cameraDeviceID = settings.cameraDeviceID;
  c.microphoneDeviceID = settings.microphoneDeviceID;
  c.cleansVoice = settings.cleansVoiceOrDefault();
  c.recordsMetadata = true;
  c.showsCursorInCapture = false;
  c.excludesOwnApp = true;
  c.hidesDesktopIcons = false;
  c.enablesDoNotDisturb = false;
  c.countdownSeconds = settings.countdown;
  c.mode = settings.mode;
  return c;
}

void RecordingRoad::beginRecording(const CaptureTarget& target) {
  if (captureState.get() != CaptureState::idle() || startTask.get()) return;
  // Checked and set in one main-thread step: two quick calls start one recording.
  const TaskHandle task = ModelTask::make();
  startTask.set(task);
  startRecording(target, [this, task] {
    if (startTask.get() == task) startTask.set(nullptr);
  });
}

void RecordingRoad::startRecording(const CaptureTarget& target, Completion done) {
  CaptureEngine* engine = engine_.get();
  if (!engine) {
    if (done) done();
    return;
  }
  Work& state = work();
  // The last recording's length stays until its ticks stop; a new one counts from nothing, so that
  // whoever waits for it to reach a length (the bar, an agent's fixed-length take) never reads the
  // old one's.
  recordingDuration.set(0);
  // A recording begun before the launch's deferred reading came (a launch's own pick) records what
  // the permissions are, not what has not been read yet.
  if (!model_.permissionReadings().unreadPermissions().empty())
    model_.permissionReadings().refreshPermissions();
  const CaptureConfiguration configuration = captureConfiguration(target);
  // The start ends its countdown when the start task is cancelled or the model goes.
  const std::stop_token taskStop = startTask.get() ? startTask.get()->stopToken() : std::stop_token{};
  state.startQueue.async([this, engine, configuration, taskStop, teardown = state.teardown.get_token(),
                          toMain = model_.mainHandoff(), done = std::move(done)] {
    std::stop_source stop;
    const std::stop_callback byTask(taskStop, [&] { stop.request_stop(); });
    const std::stop_callback byTeardown(teardown, [&] { stop.request_stop(); });
    auto started = engine->start(configuration, stop.get_token());
    std::optional<std::string> failure;
    if (!started && !started.error().isCancellation()) failure = started.error().message();
    const CaptureError* cause = started ? nullptr : started.error().captureError();
    const bool refused = cause && cause->kind() == CaptureError::Kind::screenCastRefused;
    toMain([this, failure = std::move(failure), refused, done] {
      countdownOver.set(false);
      // Declining the desktop's sharing dialog is the person's own choice, told as such; an agent
      // that asked for the recording hears of it as its start's failure.
      if (failure && refused && !recordingStartedBy->has_value()) {
        model_.messages().notice.set(
            Notice{std::string(displayName(Permission::screenRecording)), *failure});
      } else if (failure) {
        model_.messages().errorMessage.set(*failure);
      }
      if (done) done();
    });
  });
}

void RecordingRoad::stopRecording(Completion done) {
  CaptureEngine* engine = engine_.get();
  if (!engine) {
    model_.messages().errorMessage.set(CaptureEngineError(CaptureError::notRecording()).message());
    recordingStartedBy.set(std::nullopt);
    if (done) done();
    return;
  }
  Work& state = work();
  // A second stop while the first finishes or builds would only be refused by the engine.
  if (state.stopping) {
    if (done) done();
    return;
  }
  state.stopping = true;
  const DemoMode mode = recordConfig->mode;
  state.stopQueue.async([this, engine, mode, toMain = model_.mainHandoff(), done = std::move(done)] {
    auto stopped = engine->stop();
    toMain([this, stopped = std::move(stopped), mode, done]() mutable {
      Work& state = work();
      const auto finish = [this, &state, done](std::optional<std::string> failure) {
        if (failure) model_.messages().errorMessage.set(*failure);
        recordingStartedBy.set(std::nullopt);
        state.stopping = false;
        if (done) done();
        for (const Completion& waiting : std::exchange(state.afterStop, {}))
          if (waiting) waiting();
      };
      if (!stopped) {
        // The folder, its segments and its marker stay: the recording is offered at once rather than
        // only after a relaunch.
        recoverable.set(offeredRecordings());
        if (!diskFaultCouldNotFinish(stopped.error(), *recordingFaults))
          return finish(stopped.error().message());
        faultKeptForRecovery.set(true);
        // The person hears of it in the disk's notice; an agent hears it in its answer.
        return finish(recordingStartedBy->has_value() ? std::optional(stopped.error().message())
                                                      : std::nullopt);
      }
      CaptureResult result = std::move(*stopped);
      const std::filesystem::path working = result.videoURL.parent_path();
      state.building = working;
      buildProject(result, mode,
                   [this, result, working, finish](std::expected<void, ProjectPackageError> built) {
                     work().building.reset();
                     // A failed build leaves the route as it is, and the recording recoverable: its working
                     // folder keeps its marker, so it is offered again and never pruned.
                     if (!built) {
                       recoverable.set(offeredRecordings());
                       return finish(built.error().message());
                     }
                     // An agent's take says what it lost in its answer and on the ready sheet: a modal
                     // would stand over the screen while the agent goes on.
                     if (auto lost = lostTrackMessage(result.metadata.health);
                         lost && !recordingStartedBy->has_value())
                       model_.messages().errorMessage.set(*lost);
                     // Only now that the package is written may the recording stop being recoverable.
                     (void)RecoveryStore::markComplete(working);
                     (void)RecoveryStore::removeWorkingDirectory(result.videoURL, model_.recordingsFolder());
                     recoverable.set(offeredRecordings());
                     model_.route.set(Route::editor);
                     model_.showsReadySheet.set(true);
                     if (const AppModel::Callback& ready = model_.onProjectReady.get()) ready();
                     finish(std::nullopt);
                   });
    });
  });
}

void RecordingRoad::afterStop(Completion done) {
  Work& state = work();
  if (!state.stopping) {
    if (done) done();
    return;
  }
  state.afterStop.push_back(std::move(done));
}

}  // namespace vx
