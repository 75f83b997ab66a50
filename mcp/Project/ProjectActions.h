#pragma once
// The one-click features an agent runs by name, and the edit_timeline operations. Each works on the
// document passed in and checks everything before its first change, so a failed call leaves the
// document as it was.

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "core/Util/TimeRange.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"
#include "mcp/Project/TimelineOp.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ProjectActions {

// The actions handled here; the others need the media or the speech service and go to the backend.
constexpr std::array<std::string_view, 7> pureActions = {
    "auto_polish",  "captions_from_transcript", "remove_fillers", "tighten_pauses",
    "delete_words", "remove_silence",           "speed_up_typing"};
bool isPure(std::string_view action);

// No edit may leave less video than this.
constexpr double kShortestVideo = 0.1;

// Runs one of `pureActions` with its options (a JSON object; anything else counts as none) and
// gives the one-line summary. Fails with `invalidArguments`.
std::expected<std::string, MCPToolError> run(std::string_view action, const JSONValue& options,
                                             DemoProject& project);

// Reads "op" and its arguments from the tool's arguments object.
std::expected<TimelineOp, MCPToolError> timelineOp(const JSONValue& arguments);

// Performs the operation. Fails with `invalidArguments`, or `notFound` when the project has no
// audio track of the role named.
std::expected<void, MCPToolError> apply(const TimelineOp& op, DemoProject& project);

// start…end as a range of the timeline: start ≥ 0, end after start and not past the end.
std::expected<TimeRange, MCPToolError> range(double start, double end, const DemoProject& project);

}  // namespace vx::ProjectActions
