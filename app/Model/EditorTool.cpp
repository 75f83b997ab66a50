#include "app/Model/EditorTool.h"

#include <algorithm>

#include "appmodel/EditorSelection.h"
#include "core/Project/DemoProject.h"

namespace vx::EditorTools {

namespace {

struct ToolFacts {
  std::string_view raw;
  Group group;
  std::string_view symbol;
  std::string_view title;
};

constexpr std::array<ToolFacts, 9> kFacts = {{
    {"background", Group::canvas, "paintpalette", "Canvas"},
    {"zoom", Group::motion, "plus.magnifyingglass", "Zoom"},
    {"cursor", Group::motion, "cursorarrow", "Cursor"},
    {"camera", Group::motion, "video", "Camera"},
    {"text", Group::look, "textformat", "Text"},
    {"privacy", Group::look, "eye.slash", "Privacy"},
    {"transcript", Group::sound, "text.word.spacing", "Transcript"},
    {"audio", Group::sound, "waveform", "Audio"},
    {"polish", Group::autoGroup, "wand.and.stars", "Polish"},
}};

const ToolFacts& facts(EditorTool tool) { return kFacts[static_cast<std::size_t>(tool)]; }

}  // namespace

std::string_view rawValue(EditorTool tool) { return facts(tool).raw; }
Group group(EditorTool tool) { return facts(tool).group; }
std::string_view railSymbol(EditorTool tool) { return facts(tool).symbol; }
std::string_view railTitle(EditorTool tool) { return facts(tool).title; }

std::span<const EditorTool> tools(Group group) {
  // The tools are declared group by group, so each group is a run of the list.
  std::size_t first = 0;
  while (first < allTools.size() && facts(allTools[first]).group != group) ++first;
  std::size_t end = first;
  while (end < allTools.size() && facts(allTools[end]).group == group) ++end;
  return std::span<const EditorTool>(allTools).subspan(first, end - first);
}

std::optional<EditorTool> fromRawValue(std::string_view raw) {
  for (EditorTool tool : allTools)
    if (facts(tool).raw == raw) return tool;
  return std::nullopt;
}

std::optional<EditorTool> owning(const EditorSelection& selection, const DemoProject* project) {
  using Kind = EditorSelection::Kind;
  switch (selection.kind()) {
    case Kind::none:
    case Kind::clip:
      return std::nullopt;
    case Kind::zoom:
      return EditorTool::zoom;
    case Kind::overlay: {
      if (!project || !selection.id()) return std::nullopt;
      const auto found = std::ranges::find(project->overlays, *selection.id(), &Overlay::id);
      if (found == project->overlays.end()) return std::nullopt;
      return found->kind.isSourceSpace() ? EditorTool::privacy : EditorTool::text;
    }
    case Kind::redaction:
      return EditorTool::privacy;
    case Kind::background:
      return EditorTool::background;
    case Kind::cursor:
      return EditorTool::cursor;
    case Kind::camera:
      return EditorTool::camera;
    case Kind::audio:
      return EditorTool::audio;
    case Kind::captions:
      return EditorTool::transcript;
  }
  return std::nullopt;
}

EditorTool startingTool(const std::optional<std::string>& launchValue) {
  if (!launchValue) return EditorTool::background;
  return fromRawValue(*launchValue).value_or(EditorTool::background);
}

}  // namespace vx::EditorTools
