#pragma once
// The state of the model's recording road (starting and stopping, building, recovery, keeping and
// sharing) that its operations share: the worker queues that keep blocking engine calls and media
// work off the main thread, and the guards against a second stop or recovery while one runs.
// Used by the model's own files only.

#include <optional>
#include <stop_token>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/RecordingRecovery.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

struct AppModel::Recording {
  static constexpr std::string_view kStartQueueLabel = "com.vexmara.model.recording.start";
  static constexpr std::string_view kStopQueueLabel = "com.vexmara.model.recording.stop";
  static constexpr std::string_view kWorkQueueLabel = "com.vexmara.model.projectWork";

  // The engine blocks through a start's countdown and a stop's join; a stop runs beside a start,
  // so that a stop during the countdown is refused by the engine as it would be on any thread.
  SerialQueue startQueue{std::string(kStartQueueLabel), QueuePriority::userInitiated};
  SerialQueue stopQueue{std::string(kStopQueueLabel), QueuePriority::userInitiated};
  // Building projects, preparing recoveries, archives and revealing files.
  SerialQueue workQueue{std::string(kWorkQueueLabel), QueuePriority::userInitiated};
  // Ends a start's countdown when the model goes.
  std::stop_source teardown;
  // A stop (with the building of its project) is under way.
  bool stopping = false;
  // Those waiting for the stop under way to finish.
  std::vector<AppModel::Completion> afterStop;
  // The working folder of the stopped recording whose project is being built: its marker stays
  // until the package is written, and it is not offered for recovery meanwhile.
  std::optional<std::filesystem::path> building;
  RecordingRecovery::RecoveriesInFlight recoveries;

  ~Recording() { teardown.request_stop(); }

  // The model's state, made on first use.
  static Recording& of(AppModel& model);
  // The unfinished recordings to offer: those on disk but the one being recorded or built now.
  static std::vector<RecoveryStore::Recoverable> offeredRecordings(const AppModel& model);
  // After the open package moved away from `from`: saves handed to the saver during the move wrote
  // a half package at the old place; it goes once they are done.
  static void clearLeftBehind(AppModel& model, const std::filesystem::path& from);
};

}  // namespace vx
