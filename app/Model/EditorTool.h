#pragma once
// The editor's tools in the order of its tool rail, with their rail groups, symbols and titles.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

class EditorSelection;
struct DemoProject;

enum class EditorTool { background, zoom, cursor, camera, text, privacy, transcript, audio, polish };

namespace EditorTools {

// The rail's groups, in rail order (raw values 0 to 4).
enum class Group { canvas = 0, motion = 1, look = 2, sound = 3, autoGroup = 4 };

inline constexpr std::array allTools = {EditorTool::background, EditorTool::zoom,  EditorTool::cursor,
                                        EditorTool::camera,     EditorTool::text,  EditorTool::privacy,
                                        EditorTool::transcript, EditorTool::audio, EditorTool::polish};
inline constexpr std::array allGroups = {Group::canvas, Group::motion, Group::look, Group::sound,
                                         Group::autoGroup};

// The case name, which is also the tool's identifier.
std::string_view rawValue(EditorTool tool);
Group group(EditorTool tool);
std::string_view railSymbol(EditorTool tool);
std::string_view railTitle(EditorTool tool);
// The tools of `group` in declaration order.
std::span<const EditorTool> tools(Group group);

// The tool whose raw value is exactly `raw` (letter case matters); nothing otherwise.
std::optional<EditorTool> fromRawValue(std::string_view raw);

// The tool that edits `selection` in `project` (null: no open project), or nothing: a zoom goes to
// Zoom, an overlay to Privacy or Text by its kind (nothing once it is gone), a redaction to
// Privacy, the look sections to their tools, the captions to Transcript; a clip and no selection
// to no tool.
std::optional<EditorTool> owning(const EditorSelection& selection, const DemoProject* project);

// The tool the editor opens on for the value of "--tool" (none when absent or last): the tool it
// names, else Canvas.
EditorTool startingTool(const std::optional<std::string>& launchValue);

inline constexpr std::string_view kToolArgument = "--tool";

}  // namespace EditorTools

}  // namespace vx
