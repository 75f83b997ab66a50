#pragma once
// Which inspector the pane shows: the clip inspector for a clip selection, whatever the tool;
// otherwise the tool's own. A change of tool (not the first showing, not the same tool) drops a
// clip selection and ends crop editing.

#include <optional>
#include <string_view>

#include "app/Model/EditorTool.h"
#include "appmodel/EditorSelection.h"
#include "core/Util/UUID.h"

namespace vx::InspectorRouting {

enum class Inspector { clip, canvas, zoom, cursor, camera, text, privacy, transcript, audio, polish };

struct Choice {
  Inspector inspector = Inspector::canvas;
  // The selected clip, for the clip inspector.
  std::optional<UUID> clipID;
  bool operator==(const Choice&) const = default;
};

Choice choose(const EditorSelection& selection, EditorTool tool);

std::string_view title(Inspector inspector);

struct ToolChange {
  // Set the selection to none (only a clip selection is dropped).
  bool clearsSelection = false;
  bool endsCropEditing = false;
  bool operator==(const ToolChange&) const = default;
};

// What a new tool value does: nothing on the first showing (`previous` none) or for the same tool.
ToolChange toolChanged(std::optional<EditorTool> previous, EditorTool now, const EditorSelection& selection);

}  // namespace vx::InspectorRouting
