#pragma once
// The rules of an agent's recording start that need no desktop: the checks in their order, the
// record settings the start runs with, and when the wait for the recording ends.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "appmodel/RecordSettings.h"
#include "capture/CaptureState.h"
#include "capture/Permission.h"
#include "mcp/Handler/RecordRequest.h"
#include "mcp/MCPToolError.h"

namespace vx::AgentStart {

inline constexpr const char* kScreenPermission =
    "Vexmara needs Screen Recording permission: Settings → Privacy → Screen Sharing.";
inline constexpr const char* kBusy = "A recording is already in progress.";
inline constexpr const char* kMicrophonePermission =
    "Vexmara needs Microphone permission: Settings → Sound → Input. Or record with microphone: false.";
inline constexpr const char* kCameraPermission =
    "Vexmara needs Camera permission: Settings → Camera. Or record with camera: false.";
// Asked for a device the computer does not have, which no permission would give.
inline constexpr const char* kNoMicrophone = "No microphone found. Connect one, or record with microphone: false.";
inline constexpr const char* kNoCamera = "No camera found. Connect one, or record with camera: false.";
inline constexpr const char* kDidNotStart = "Recording didn't start.";
// Seconds the start waits beyond the countdown.
inline constexpr double kStartGrace = 15;

// The first check that fails, in order: screen permission, an idle recorder, the microphone and
// the camera when asked for (a device of `missing` is not found, else its permission is missing).
std::optional<MCPToolError> check(const std::map<Permission, PermissionStatus>& permissions,
                                  const CaptureState& state, const RecordRequest& request,
                                  const std::set<Permission>& missing = {});

// The record settings with the request's device and countdown choices.
RecordSettings applied(RecordSettings settings, const RecordRequest& request);
// `current` with the request's choices put back to the user's `before`; the aspect lock stays.
RecordSettings restored(RecordSettings current, const RecordSettings& before, const RecordRequest& request);

// How a wait for the recording stands after one look at the model.
struct Wait {
  bool leftIdle = false;
  bool operator==(const Wait&) const = default;
};
enum class Outcome { waiting, recording, ended, timedOut };
// One look: `now` and `deadline` in seconds of one clock; `error` counts only when not empty.
Outcome look(Wait& wait, const CaptureState& state, const std::optional<std::string>& error, double now,
             double deadline);

}  // namespace vx::AgentStart
