#pragma once
// The recording road: the record settings, the recordable sources, the capture engine and what it
// reports, starting and stopping a recording, building a stopped recording into the open project,
// and bringing back recordings that never finished. The model holds one; its operations run on the
// main thread, and the blocking engine calls and media work run on the road's own workers.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"
#include "appmodel/RecordSettings.h"
#include "appmodel/RecordingServices.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureSource.h"
#include "capture/CaptureState.h"
#include "capture/CaptureTarget.h"
#include "capture/RecordingFault.h"
#include "capture/RecoveryStore.h"
#include "core/Project/DemoMode.h"
#include "core/Project/ProjectPackageError.h"
#include "platform/display/ScreenPatch.h"

namespace vx {

class AppModel;
class CaptureEngine;
struct CaptureResult;
class SerialQueue;
class SettingsStore;

class RecordingRoad {
 public:
  using Completion = std::function<void()>;
  // The recordable sources, or the failure's sentence. Called off the main thread.
  using SourceLister = std::function<std::expected<std::vector<CaptureSource>, std::string>()>;
  // What our windows drew where the settling changed anything; none where it changed nothing.
  using ScreenSettling = std::function<std::optional<std::vector<ScreenPatch>>()>;

  // Loads the record settings from `settings` (every later assignment writes them back). Sources
  // are listed on `background`. A null engine leaves the road without one (editing only); an empty
  // `listSources` lists the session's X display.
  RecordingRoad(AppModel& model, SettingsStore& settings, SerialQueue& background,
                std::unique_ptr<CaptureEngine> engine, SourceLister listSources, RecordingServices services);
  // Ends a start's countdown and waits for the workers, then releases the engine.
  ~RecordingRoad();

  Observable<std::vector<CaptureSource>> sources;
  Observable<std::optional<std::string>> selectedSourceID;
  Observable<CaptureState> captureState{CaptureState::idle()};
  // A start is past its countdown (or had none) and starts its parts: the recorder shows the
  // recording's controls from here on. Cleared when the start has ended, either way.
  Observable<bool> countdownOver{false};
  Observable<std::optional<std::string>> recordingStartedBy;
  Observable<double> recordingDuration{0};
  // What failed the running (or the last) recording as it happened, in order; emptied when the next
  // one starts. A fault that ends the recording stops it (stopRecording), keeping what was written.
  Observable<std::vector<RecordingFault>> recordingFaults;
  // The recording a full or read-only disk stopped could not be finished on that disk: it stays there
  // to be recovered from the home window. The recorder's notice of the disk says so, and a person's
  // take raises no error of its own beside it. Cleared when the next recording starts.
  Observable<bool> faultKeptForRecovery{false};
  // Every assignment also writes the settings to the settings store, even an equal one.
  Observable<RecordSettings> recordConfig;
  Observable<bool> isLoadingSources{false};
  Observable<TaskHandle> startTask;  // internal
  Observable<std::vector<RecoveryStore::Recoverable>, ObserveRule::always> recoverable;
  // Run on the main thread once a recording's countdown is over, before its first frame: puts the
  // application's own windows as they stand while recording, returning once the display has taken
  // that, with what its windows drew where it changed anything. The first frame shows the screen as
  // it was since.
  Observable<ScreenSettling, ObserveRule::always> settleScreenForRecording;

  // The engine; null when the road was made without one.
  CaptureEngine* capture() const { return engine_.get(); }
  // Gives the engine the callbacks that bring its state, duration, errors and faults to the main
  // thread. The model calls it once, last in its launch work.
  void installEngineCallbacks();

  // Lists the recordable sources off the main thread, unless screen recording is not granted;
  // keeps the selected source when it is still listed, else selects the first. A failure goes to
  // `errorMessage`. `done` runs when the listing has been applied (at once when nothing is listed).
  void loadSources(Completion done = {});

  // Starts at most one recording: nothing while the engine is not idle or a start is in flight.
  void beginRecording(const CaptureTarget& target);
  // Starts the engine with the configuration of the record settings; a failure other than a
  // cancellation goes to `errorMessage`. `done` runs once the engine has started or failed.
  void startRecording(const CaptureTarget& target, Completion done = {});
  // Stops the engine, builds the recording into the open project and brings the editor forward.
  void stopRecording(Completion done = {});
  // Runs `done` once a stop under way, with the building and saving of its project, has finished;
  // at once when no stop is under way. A quit waits on it so that a saved recording is not also
  // left behind for recovery.
  void afterStop(Completion done);
  // The configuration a recording of `target` starts with, from `recordConfig` held to its ranges
  // (RecordSettings::clampedForCapture) and the permissions.
  CaptureConfiguration captureConfiguration(const CaptureTarget& target) const;

  // Makes a package in the unsaved-projects folder from `result`, polishes and saves it, and opens
  // it as an unsaved recording; `done` gets the first failing step's error, the previous project
  // left untouched.
  void buildProject(const CaptureResult& result, DemoMode mode,
                    std::function<void(std::expected<void, ProjectPackageError>)> done);

  // Joins an unfinished recording and builds it into a project as after a normal stop.
  void recover(const RecoveryStore::Recoverable& recording, Completion done = {});

  // The worker that builds projects and prepares recoveries; other media work on packages (reading
  // a package's recording, revealing a file) runs on it too, in turn with them.
  SerialQueue& workQueue();

 private:
  // The workers and the guards against a second stop or recovery, made on first use.
  struct Work;

  Work& work();
  // The unfinished recordings to offer: those on disk but the one being recorded or built now.
  std::vector<RecoveryStore::Recoverable> offeredRecordings() const;

  AppModel& model_;
  SerialQueue& background_;
  const SourceLister listSources_;
  const RecordingServices services_;
  std::unique_ptr<CaptureEngine> engine_;
  // After the engine, so that its workers end before the engine goes.
  std::unique_ptr<Work> work_;
};

}  // namespace vx
