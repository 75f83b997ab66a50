// Bringing back a recording that never finished, as if it had been stopped.
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/RecordingRoadWork.h"
#include "capture/CaptureEngine.h"

namespace vx {

void RecordingRoad::recover(const RecoveryStore::Recoverable& recording, Completion done) {
  Work& state = work();
  const UUID id = recording.id();
  // The recording under way has its marker because it is not finished, not because it was lost.
  const CaptureEngine* engine = engine_.get();
  const bool isRunning = engine && engine->state() != CaptureState::idle() &&
                         RecordingRecovery::offered({recording}, engine->recordingFolder()).empty();
  if (isRunning || !state.recoveries.begin(id)) {
    if (done) done();
    return;
  }
  const auto finish = [this, id, done](std::optional<std::string> failure) {
    if (failure) model_.messages().errorMessage.set(*failure);
    work().recoveries.end(id);
    if (done) done();
  };
  state.workQueue.async([this, recording, measure = services_.mediaDuration, toMain = model_.mainHandoff(),
                         finish] {
    auto prepared = RecordingRecovery::prepare(recording, measure);
    toMain([this, recording, prepared = std::move(prepared), finish] {
      if (!prepared) return finish(prepared.error().message());
      const CaptureResult result = prepared->result;
      const Notice told = RecordingRecovery::recoveryNotice(*prepared);
      buildProject(result, recording.marker.mode,
                   [this, recording, result, told, finish](std::expected<void, ProjectPackageError> built) {
                     // The marker stays after a failed build: the recording is still offered, and
                     // the pruning of old working folders leaves it alone.
                     if (!built) return finish(built.error().message());
                     (void)RecoveryStore::markComplete(recording.marker.directory);
                     (void)RecoveryStore::removeWorkingDirectory(result.videoURL, model_.recordingsFolder());
                     model_.route.set(Route::editor);
                     recoverable.set(offeredRecordings());
                     model_.messages().notice.set(told);
                     // The editor takes over from the recorder bar, as after a recording that was stopped.
                     if (const AppModel::Callback& ready = model_.onProjectReady.get()) ready();
                     finish(std::nullopt);
                   });
    });
  });
}

}  // namespace vx
