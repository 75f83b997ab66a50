#include "mcp/SessionOrder.h"

#include <optional>

#include "mcp/MCPToolName.h"

namespace vx::SessionOrder {

Lane laneOf(std::string_view tool) {
  const std::optional<MCPToolName> name = enumFromRaw<MCPToolName>(tool);
  if (!name) return Lane::none;
  using enum MCPToolName;
  switch (*name) {
    case status:
    case listSources:
    case listProjects:
    case getProject:
    case listExportPresets:
    case renderFrame:
      return Lane::none;
    case startRecording:
    case stopRecording:
    case pauseRecording:
    case resumeRecording:
    case cancelRecording:
    case recordFor:
    case openProject:
    case editProject:
    case editTimeline:
    case runAction:
    case export_:
      return Lane::project;
    case uiOpenApp:
    case uiElements:
    case uiClick:
    case uiScroll:
    case uiKeys:
    case uiScreenshot:
      return Lane::ui;
  }
  return Lane::none;
}

}  // namespace vx::SessionOrder
