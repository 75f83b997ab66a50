#pragma once
// The editor's tools in the order of its tool rail, with their rail groups, symbols and titles.

#include <array>
#include <span>
#include <string_view>

namespace vx {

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

}  // namespace EditorTools

}  // namespace vx
