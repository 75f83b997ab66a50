#include "app/Inspectors/InspectorRouting.h"

namespace vx::InspectorRouting {

Choice choose(const EditorSelection& selection, EditorTool tool) {
  if (selection.kind() == EditorSelection::Kind::clip && selection.id())
    return {Inspector::clip, selection.id()};
  switch (tool) {
    case EditorTool::background:
      return {Inspector::canvas, {}};
    case EditorTool::zoom:
      return {Inspector::zoom, {}};
    case EditorTool::cursor:
      return {Inspector::cursor, {}};
    case EditorTool::camera:
      return {Inspector::camera, {}};
    case EditorTool::text:
      return {Inspector::text, {}};
    case EditorTool::privacy:
      return {Inspector::privacy, {}};
    case EditorTool::transcript:
      return {Inspector::transcript, {}};
    case EditorTool::audio:
      return {Inspector::audio, {}};
    case EditorTool::polish:
      return {Inspector::polish, {}};
  }
  return {Inspector::canvas, {}};
}

std::string_view title(Inspector inspector) {
  switch (inspector) {
    case Inspector::clip:
      return "Clip";
    case Inspector::canvas:
      return "Canvas";
    case Inspector::zoom:
      return "Zoom";
    case Inspector::cursor:
      return "Cursor";
    case Inspector::camera:
      return "Camera";
    case Inspector::text:
      return "Text";
    case Inspector::privacy:
      return "Privacy";
    case Inspector::transcript:
      return "Transcript";
    case Inspector::audio:
      return "Audio";
    case Inspector::polish:
      return "Auto Polish";
  }
  return {};
}

ToolChange toolChanged(std::optional<EditorTool> previous, EditorTool now, const EditorSelection& selection) {
  if (!previous || *previous == now) return {};
  return {selection.kind() == EditorSelection::Kind::clip, true};
}

}  // namespace vx::InspectorRouting
