#include "app/Agent/AgentStatus.h"

#include "core/Util/EnumTable.h"

namespace vx::AgentStatus {

std::string version(const char* configured) {
  if (!configured || !*configured) return "dev";
  return configured;
}

RecorderPhase phase(const CaptureState& state) {
  switch (state.kind()) {
    case CaptureState::Kind::countdown:
      return RecorderPhase::countdown;
    case CaptureState::Kind::recording:
      return RecorderPhase::recording;
    case CaptureState::Kind::paused:
      return RecorderPhase::paused;
    case CaptureState::Kind::finishing:
      return RecorderPhase::finishing;
    case CaptureState::Kind::idle:
      break;
  }
  return RecorderPhase::idle;
}

JSONValue object(const Facts& facts) {
  JSONValue::Object permissions;
  for (const auto& entry : EnumTable<Permission>::cases) {
    const auto found = facts.permissions.find(entry.value);
    const PermissionStatus status =
        found == facts.permissions.end() ? PermissionStatus::notDetermined : found->second;
    permissions.emplace(std::string(entry.rawValue), JSONValue(rawValue(status)));
  }
  return JSONValue::object({
      {"version", facts.version},
      {"mcp_enabled", facts.mcpEnabled},
      {"permissions", JSONValue(std::move(permissions))},
      {"recorder", JSONValue(rawValue(phase(facts.captureState)))},
      {"open_project", facts.openProject ? JSONValue(*facts.openProject) : JSONValue(nullptr)},
  });
}

}  // namespace vx::AgentStatus
