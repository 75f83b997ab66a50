#pragma once
// What an agent's recording request names, found among the recordable sources and the running
// applications, with the agent's messages when it is not there.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "capture/CaptureSource.h"
#include "capture/CaptureTarget.h"
#include "mcp/Handler/RecordRequest.h"
#include "mcp/MCPToolError.h"

namespace vx::AgentTargets {

struct Desktop {
  std::span<const CaptureSource> sources;
  // Whether a window of this application (its WM_CLASS class) is open.
  std::function<bool(const std::string& applicationID)> isRunning;
  // A display's scale factor; none for a display no screen reports (scale 2 then).
  std::function<std::optional<double>(std::uint32_t displayID)> scale;
};

// The source of that kind by id ("4512" and "window-4512" name the same window).
std::expected<const CaptureSource*, MCPToolError> source(std::span<const CaptureSource> sources,
                                                         CaptureSource::Kind kind, const std::string& id);

std::expected<CaptureTarget, MCPToolError> resolve(const RecordRequest::Target& target,
                                                   const Desktop& desktop);

// The display a countdown shows on: the target's display for displays and areas, none otherwise.
std::optional<std::uint32_t> countdownDisplay(const CaptureTarget& target);

}  // namespace vx::AgentTargets
