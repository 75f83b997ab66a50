#include "app/Agent/AgentStart.h"

namespace vx::AgentStart {

namespace {
bool granted(const std::map<Permission, PermissionStatus>& permissions, Permission permission) {
  const auto found = permissions.find(permission);
  return found != permissions.end() && found->second == PermissionStatus::granted;
}
}  // namespace

std::optional<MCPToolError> check(const std::map<Permission, PermissionStatus>& permissions,
                                  const CaptureState& state, const RecordRequest& request,
                                  const std::set<Permission>& missing) {
  if (!granted(permissions, Permission::screenRecording))
    return MCPToolError(MCPErrorCode::permissionMissing, kScreenPermission);
  if (state != CaptureState::idle()) return MCPToolError(MCPErrorCode::busy, kBusy);
  if (request.microphone.value_or(false)) {
    if (missing.contains(Permission::microphone)) return MCPToolError(MCPErrorCode::notFound, kNoMicrophone);
    if (!granted(permissions, Permission::microphone))
      return MCPToolError(MCPErrorCode::permissionMissing, kMicrophonePermission);
  }
  if (request.camera.value_or(false)) {
    if (missing.contains(Permission::camera)) return MCPToolError(MCPErrorCode::notFound, kNoCamera);
    if (!granted(permissions, Permission::camera))
      return MCPToolError(MCPErrorCode::permissionMissing, kCameraPermission);
  }
  return std::nullopt;
}

RecordSettings applied(RecordSettings settings, const RecordRequest& request) {
  if (request.microphone) settings.capturesMicrophone = *request.microphone;
  if (request.systemAudio) settings.capturesSystemAudio = *request.systemAudio;
  if (request.camera) settings.capturesCamera = *request.camera;
  settings.countdown = static_cast<int>(request.countdown);
  return settings;
}

RecordSettings restored(RecordSettings current, const RecordSettings& before, const RecordRequest& request) {
  if (request.microphone) current.capturesMicrophone = before.capturesMicrophone;
  if (request.systemAudio) current.capturesSystemAudio = before.capturesSystemAudio;
  if (request.camera) current.capturesCamera = before.capturesCamera;
  current.countdown = before.countdown;
  return current;
}

Outcome look(Wait& wait, const CaptureState& state, const std::optional<std::string>& error, double now,
             double deadline) {
  if (state == CaptureState::recording()) return Outcome::recording;
  if (now >= deadline) return Outcome::timedOut;
  const bool idle = state == CaptureState::idle();
  if (!idle) wait.leftIdle = true;
  if (idle && error && !error->empty()) return Outcome::ended;
  if (wait.leftIdle && idle) return Outcome::ended;
  return Outcome::waiting;
}

}  // namespace vx::AgentStart
