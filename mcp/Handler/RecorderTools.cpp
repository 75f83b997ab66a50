// The recorder's tools: sources, start, stop, pause, resume, cancel and a recording of fixed length.
#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "mcp/Handler/ProjectRefResult.h"
#include "mcp/Handler/RecordRequestReading.h"
#include "mcp/Handler/ToolArguments.h"
#include "mcp/Handler/ToolCall.h"
#include "mcp/ToolResult.h"

namespace vx::RecorderTools {

namespace {

constexpr double kShortestRecordFor = 1;
constexpr double kLongestRecordFor = 600;
// How long record_for waits past its seconds for a recording that does not reach them (paused).
constexpr std::chrono::seconds kRecordForGrace{60};
constexpr std::chrono::milliseconds kPollInterval{50};

JSONValue state(std::string_view name) { return JSONValue::object({{"state", name}}); }

std::chrono::nanoseconds nanoseconds(double seconds) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Said after the reason when the application goes away while the take records: what was
// recorded stays on disk, and the next start of Vexmara offers it.
constexpr std::string_view kTakeOfferedForRecovery =
    " The take so far is kept: Vexmara offers it for recovery the next time it opens.";

bool isRunning(RecorderPhase phase) {
  return phase == RecorderPhase::recording || phase == RecorderPhase::paused;
}

}  // namespace

ToolOutcome listSources(const ToolCall& call) {
  auto sources = call.backend.listSources();
  if (!sources) return std::unexpected(MCPToolError(MCPErrorCode::failed, std::move(sources.error())));
  return ToolResult::ok(*sources, "Recordable sources");
}

ToolOutcome startRecording(const ToolCall& call) {
  auto request = RecordRequestReading::read(call.arguments);
  if (!request) return std::unexpected(std::move(request.error()));
  if (auto started = call.backend.startRecording(*request, call.client); !started) {
    return std::unexpected(std::move(started.error()));
  }
  return ToolResult::ok(state("recording"), "Recording. Call stop_recording to finish.");
}

ToolOutcome stopRecording(const ToolCall& call) {
  auto ref = call.backend.stopRecording();
  if (!ref) return std::unexpected(std::move(ref.error()));
  return ProjectRefResult::refResult(*ref);
}

ToolOutcome pauseRecording(const ToolCall& call) {
  if (auto paused = call.backend.pause(); !paused) return std::unexpected(std::move(paused.error()));
  return ToolResult::ok(state("paused"), "Paused.");
}

ToolOutcome resumeRecording(const ToolCall& call) {
  if (auto resumed = call.backend.resume(); !resumed) return std::unexpected(std::move(resumed.error()));
  return ToolResult::ok(state("recording"), "Recording.");
}

ToolOutcome cancelRecording(const ToolCall& call) {
  if (call.backend.phase() == RecorderPhase::idle) {
    return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "Nothing is recording."));
  }
  call.backend.cancel();
  return ToolResult::ok(state("idle"), "Recording thrown away.");
}

ToolOutcome recordFor(const ToolCall& call) {
  const auto seconds = ToolArguments::number(call.arguments, "seconds");
  if (!seconds || !(*seconds >= kShortestRecordFor && *seconds <= kLongestRecordFor)) {
    return std::unexpected(ToolArguments::invalid("seconds must be 1–600."));
  }
  auto request = RecordRequestReading::read(call.arguments);
  if (!request) return std::unexpected(std::move(request.error()));
  auto recording = call.backend.startRecording(*request, call.client);
  if (!recording) return std::unexpected(std::move(recording.error()));

  bool stoppedElsewhere = false;
  try {
    const std::chrono::nanoseconds deadline = call.clock.now() + nanoseconds(*seconds) + kRecordForGrace;
    const auto wholeSeconds = static_cast<std::int64_t>(*seconds);
    std::int64_t reported = 0;
    while (true) {
      if (!isRunning(call.backend.phase())) {
        stoppedElsewhere = true;
        break;
      }
      if (call.clock.now() >= deadline) break;
      // A caller that cancelled the call (or went) ends the take here: it is kept, as at its end, and
      // the project tools waiting behind it, its own stop among them, get their turn.
      if (call.abandoned && call.abandoned()) break;
      const double recorded = call.backend.recordedSeconds();
      if (recorded >= *seconds) break;
      const auto whole = static_cast<std::int64_t>(recorded);
      if (whole >= 1 && whole > reported) {
        reported = whole;
        if (call.progress)
          call.progress(recorded / *seconds, fmt::format("Recording {} of {} s", whole, wholeSeconds));
      }
      call.clock.sleepUntil(call.clock.now() + kPollInterval, {});
    }
  } catch (const std::exception& error) {
    // The application quits under the take (its session ended, the person quit it).
    return std::unexpected(
        MCPToolError(MCPErrorCode::failed, std::string(error.what()) + std::string(kTakeOfferedForRecovery)));
  }

  // A recording the user stopped by hand has already become a project: that one is the answer. The
  // user may also stop it between the last look and this stop.
  auto ref = stoppedElsewhere ? call.backend.projectOfRecording(*recording) : call.backend.stopRecording();
  if (!ref && !stoppedElsewhere && ref.error().code == MCPErrorCode::notRecording) {
    ref = call.backend.projectOfRecording(*recording);
  }
  if (!ref) return std::unexpected(std::move(ref.error()));
  return ProjectRefResult::refResult(*ref);
}

}  // namespace vx::RecorderTools
