#pragma once
// The application's state as the status tool reports it, from plain facts.

#include <map>
#include <optional>
#include <string>

#include "capture/CaptureState.h"
#include "capture/Permission.h"
#include "mcp/Handler/RecorderPhase.h"
#include "mcp/JSONValue.h"

namespace vx::AgentStatus {

// The build's version when one was given, else "dev".
std::string version(const char* configured);

RecorderPhase phase(const CaptureState& state);

struct Facts {
  std::string version;
  bool mcpEnabled = true;
  std::map<Permission, PermissionStatus> permissions;
  CaptureState captureState;
  // Upper-case UUID text.
  std::optional<std::string> openProject;
};

// "version", "mcp_enabled", "permissions" (every permission, "notDetermined" without an entry),
// "recorder", "open_project" (null without one).
JSONValue object(const Facts& facts);

}  // namespace vx::AgentStatus
