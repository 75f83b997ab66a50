#pragma once
// What a tool body gets: the backend, the clock it waits on, the project last shown, the call's
// arguments and the names under which it runs.

#include <functional>
#include <string>

#include "mcp/Handler/MCPBackend.h"
#include "mcp/JSONValue.h"
#include "platform/dispatch/Clock.h"

namespace vx {

class ProjectViewCache;

struct ToolCall {
  MCPBackend& backend;
  const Clock& clock;
  ProjectViewCache& views;
  const JSONValue& arguments;
  const std::string& client;
  // client + ": " + tool: the name of the undo step of a change.
  std::string label;
  const MCPBackend::Progress& progress;
  // Whether the caller has gone (its client cancelled the call or went away); empty: never.
  std::function<bool()> abandoned = {};
};

using ToolOutcome = std::expected<JSONValue, MCPToolError>;

// The bodies of the tools, one group a file; each runs after the gates, inside its turnstile.
namespace RecorderTools {
ToolOutcome listSources(const ToolCall& call);
ToolOutcome startRecording(const ToolCall& call);
ToolOutcome stopRecording(const ToolCall& call);
ToolOutcome pauseRecording(const ToolCall& call);
ToolOutcome resumeRecording(const ToolCall& call);
ToolOutcome cancelRecording(const ToolCall& call);
ToolOutcome recordFor(const ToolCall& call);
}  // namespace RecorderTools

namespace ProjectTools {
ToolOutcome listProjects(const ToolCall& call);
ToolOutcome openProject(const ToolCall& call);
ToolOutcome getProject(const ToolCall& call);
ToolOutcome editProject(const ToolCall& call);
ToolOutcome editTimeline(const ToolCall& call);
ToolOutcome runAction(const ToolCall& call);
}  // namespace ProjectTools

namespace ExportTools {
ToolOutcome renderFrame(const ToolCall& call);
ToolOutcome listExportPresets(const ToolCall& call);
ToolOutcome exportProject(const ToolCall& call);
}  // namespace ExportTools

namespace UITools {
ToolOutcome openApp(const ToolCall& call);
ToolOutcome elements(const ToolCall& call);
ToolOutcome click(const ToolCall& call);
ToolOutcome scroll(const ToolCall& call);
ToolOutcome keys(const ToolCall& call);
ToolOutcome screenshot(const ToolCall& call);
}  // namespace UITools

}  // namespace vx
