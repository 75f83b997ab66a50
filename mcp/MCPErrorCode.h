#pragma once
// The kinds of failure an agent sees; the snake_case raw value is the only form that leaves the
// process.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class MCPErrorCode {
  consentDenied,
  mcpDisabled,
  permissionMissing,
  busy,
  notRecording,
  notFound,
  invalidArguments,
  invalidPatch,
  needsVoiceKey,
  appUnreachable,
  interrupted,
  failed,
};

template <>
struct EnumTable<MCPErrorCode> {
  static constexpr std::string_view typeName = "MCPErrorCode";
  static constexpr std::array cases = {
      EnumCase{MCPErrorCode::consentDenied, "consent_denied", "consent_denied"},
      EnumCase{MCPErrorCode::mcpDisabled, "mcp_disabled", "mcp_disabled"},
      EnumCase{MCPErrorCode::permissionMissing, "permission_missing", "permission_missing"},
      EnumCase{MCPErrorCode::busy, "busy", "busy"},
      EnumCase{MCPErrorCode::notRecording, "not_recording", "not_recording"},
      EnumCase{MCPErrorCode::notFound, "not_found", "not_found"},
      EnumCase{MCPErrorCode::invalidArguments, "invalid_arguments", "invalid_arguments"},
      EnumCase{MCPErrorCode::invalidPatch, "invalid_patch", "invalid_patch"},
      EnumCase{MCPErrorCode::needsVoiceKey, "needs_voice_key", "needs_voice_key"},
      EnumCase{MCPErrorCode::appUnreachable, "app_unreachable", "app_unreachable"},
      EnumCase{MCPErrorCode::interrupted, "interrupted", "interrupted"},
      EnumCase{MCPErrorCode::failed, "failed", "failed"},
  };
};

}  // namespace vx
