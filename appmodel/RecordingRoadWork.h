#pragma once
// The state the recording road's operations share (starting and stopping, building, recovery): the
// worker queues that keep blocking engine calls and media work off the main thread, and the guards
// against a second stop or recovery while one runs. Used by the road's own files only.

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "appmodel/RecordingRecovery.h"
#include "appmodel/RecordingRoad.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

struct RecordingRoad::Work {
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
  std::vector<RecordingRoad::Completion> afterStop;
  // The working folder of the stopped recording whose project is being built: its marker stays
  // until the package is written, and it is not offered for recovery meanwhile.
  std::optional<std::filesystem::path> building;
  RecordingRecovery::RecoveriesInFlight recoveries;

  ~Work() { teardown.request_stop(); }
};

}  // namespace vx
