#include "app/Editor/EditorTool.h"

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

}  // namespace vx::EditorTools
