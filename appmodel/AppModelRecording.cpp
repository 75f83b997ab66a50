// Starting and stopping a recording, and what follows a stop: the project built, the working
// folder cleaned up and the editor brought forward.
#include "appmodel/AppModel.h"

#include <utility>

#include "appmodel/AppModelRecordingState.h"
#include "appmodel/LostTrackMessage.h"
#include "appmodel/RecordingRecovery.h"
#include "capture/Permission.h"

namespace vx {

namespace {

bool isGranted(const std::map<Permission, PermissionStatus>& statuses, Permission permission) {
  const auto found = statuses.find(permission);
  return found != statuses.end() && found->second == PermissionStatus::granted;
}

}  // namespace

AppModel::Recording& AppModel::Recording::of(AppModel& model) {
  if (!model.recording_) model.recording_ = std::make_shared<Recording>();
  return *model.recording_;
}

std::vector<RecoveryStore::Recoverable> AppModel::Recording::offeredRecordings(const AppModel& model) {
  const std::filesystem::path folder = model.recordingsFolder();
  if (folder.empty()) return {};
  std::optional<std::filesystem::path> running;
  if (const CaptureEngine* engine = model.capture(); engine && engine->state() != CaptureState::idle())
    running = engine->recordingFolder();
  auto offered = RecordingRecovery::offered(RecoveryStore::findRecoverable(folder), running);
  if (model.recording_) offered = RecordingRecovery::offered(std::move(offered), model.recording_->building);
  return offered;
}

CaptureConfiguration AppModel::captureConfiguration(const CaptureTarget& target) const {
  const RecordSettings settings = recordConfig->clampedForCapture();
  const auto& statuses = permissionStatus.get();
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

void AppModel::beginRecording(const CaptureTarget& target) {
  if (captureState.get() != CaptureState::idle() || startTask.get()) return;
  // Checked and set in one main-thread step: two quick calls start one recording.
  const TaskHandle task = ModelTask::make();
  startTask.set(task);
  startRecording(target, [this, task] {
    if (startTask.get() == task) startTask.set(nullptr);
  });
}

void AppModel::startRecording(const CaptureTarget& target, Completion done) {
  CaptureEngine* engine = capture_.get();
  if (!engine) {
    if (done) done();
    return;
  }
  Recording& state = Recording::of(*this);
  // The last recording's length stays until its ticks stop; a new one counts from nothing, so that
  // whoever waits for it to reach a length (the bar, an agent's fixed-length take) never reads the
  // old one's.
  recordingDuration.set(0);
  // A recording begun before the launch's deferred reading came (a launch's own pick) records what
  // the permissions are, not what has not been read yet.
  if (!unreadPermissions().empty()) refreshPermissions();
  const CaptureConfiguration configuration = captureConfiguration(target);
  // The start ends its countdown when the start task is cancelled or the model goes.
  const std::stop_token taskStop = startTask.get() ? startTask.get()->stopToken() : std::stop_token{};
  state.startQueue.async([this, engine, configuration, taskStop, teardown = state.teardown.get_token(),
                          toMain = mainHandoff(), done = std::move(done)] {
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
        notice.set(Notice{std::string(PermissionText::title(Permission::screenRecording)), *failure});
      } else if (failure) {
        errorMessage.set(*failure);
      }
      if (done) done();
    });
  });
}

void AppModel::stopRecording(Completion done) {
  CaptureEngine* engine = capture_.get();
  if (!engine) {
    errorMessage.set(CaptureEngineError(CaptureError::notRecording()).message());
    recordingStartedBy.set(std::nullopt);
    if (done) done();
    return;
  }
  Recording& state = Recording::of(*this);
  // A second stop while the first finishes or builds would only be refused by the engine.
  if (state.stopping) {
    if (done) done();
    return;
  }
  state.stopping = true;
  const DemoMode mode = recordConfig->mode;
  state.stopQueue.async([this, engine, mode, toMain = mainHandoff(), done = std::move(done)] {
    auto stopped = engine->stop();
    toMain([this, stopped = std::move(stopped), mode, done]() mutable {
      Recording& state = Recording::of(*this);
      const auto finish = [this, &state, done](std::optional<std::string> failure) {
        if (failure) errorMessage.set(*failure);
        recordingStartedBy.set(std::nullopt);
        state.stopping = false;
        if (done) done();
        for (const Completion& waiting : std::exchange(state.afterStop, {}))
          if (waiting) waiting();
      };
      if (!stopped) {
        // The folder, its segments and its marker stay: the recording is offered at once rather than
        // only after a relaunch.
        recoverable.set(Recording::offeredRecordings(*this));
        return finish(stopped.error().message());
      }
      CaptureResult result = std::move(*stopped);
      const std::filesystem::path working = result.videoURL.parent_path();
      state.building = working;
      buildProject(result, mode,
                   [this, result, working, finish](std::expected<void, ProjectPackageError> built) {
                     Recording::of(*this).building.reset();
                     // A failed build leaves the route as it is, and the recording recoverable: its working
                     // folder keeps its marker, so it is offered again and never pruned.
                     if (!built) {
                       recoverable.set(Recording::offeredRecordings(*this));
                       return finish(built.error().message());
                     }
                     // An agent's take says what it lost in its answer and on the ready sheet: a modal
                     // would stand over the screen while the agent goes on.
                     if (auto lost = lostTrackMessage(result.metadata.health);
                         lost && !recordingStartedBy->has_value())
                       errorMessage.set(*lost);
                     // Only now that the package is written may the recording stop being recoverable.
                     (void)RecoveryStore::markComplete(working);
                     (void)RecoveryStore::removeWorkingDirectory(result.videoURL, recordingsFolder());
                     recoverable.set(Recording::offeredRecordings(*this));
                     route.set(Route::editor);
                     showsReadySheet.set(true);
                     if (const Callback& ready = onProjectReady.get()) ready();
                     finish(std::nullopt);
                   });
    });
  });
}

void AppModel::afterStop(Completion done) {
  Recording& state = Recording::of(*this);
  if (!state.stopping) {
    if (done) done();
    return;
  }
  state.afterStop.push_back(std::move(done));
}

}  // namespace vx
