#pragma once
// The names of the agent tools; the raw value is the name on the wire.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class MCPToolName {
  status,
  listSources,
  startRecording,
  stopRecording,
  pauseRecording,
  resumeRecording,
  cancelRecording,
  recordFor,
  listProjects,
  openProject,
  getProject,
  editProject,
  editTimeline,
  runAction,
  renderFrame,
  listExportPresets,
  export_,
  uiOpenApp,
  uiElements,
  uiClick,
  uiScroll,
  uiKeys,
  uiScreenshot,
};

template <>
struct EnumTable<MCPToolName> {
  static constexpr std::string_view typeName = "MCPToolName";
  static constexpr std::array cases = {
      EnumCase{MCPToolName::status, "status", "status"},
      EnumCase{MCPToolName::listSources, "list_sources", "list_sources"},
      EnumCase{MCPToolName::startRecording, "start_recording", "start_recording"},
      EnumCase{MCPToolName::stopRecording, "stop_recording", "stop_recording"},
      EnumCase{MCPToolName::pauseRecording, "pause_recording", "pause_recording"},
      EnumCase{MCPToolName::resumeRecording, "resume_recording", "resume_recording"},
      EnumCase{MCPToolName::cancelRecording, "cancel_recording", "cancel_recording"},
      EnumCase{MCPToolName::recordFor, "record_for", "record_for"},
      EnumCase{MCPToolName::listProjects, "list_projects", "list_projects"},
      EnumCase{MCPToolName::openProject, "open_project", "open_project"},
      EnumCase{MCPToolName::getProject, "get_project", "get_project"},
      EnumCase{MCPToolName::editProject, "edit_project", "edit_project"},
      EnumCase{MCPToolName::editTimeline, "edit_timeline", "edit_timeline"},
      EnumCase{MCPToolName::runAction, "run_action", "run_action"},
      EnumCase{MCPToolName::renderFrame, "render_frame", "render_frame"},
      EnumCase{MCPToolName::listExportPresets, "list_export_presets", "list_export_presets"},
      EnumCase{MCPToolName::export_, "export", "export"},
      EnumCase{MCPToolName::uiOpenApp, "ui_open_app", "ui_open_app"},
      EnumCase{MCPToolName::uiElements, "ui_elements", "ui_elements"},
      EnumCase{MCPToolName::uiClick, "ui_click", "ui_click"},
      EnumCase{MCPToolName::uiScroll, "ui_scroll", "ui_scroll"},
      EnumCase{MCPToolName::uiKeys, "ui_keys", "ui_keys"},
      EnumCase{MCPToolName::uiScreenshot, "ui_screenshot", "ui_screenshot"},
  };
};

}  // namespace vx
