#pragma once
// Finding the element of a window that a title (and a role) names, for agents that name elements
// by what they read on the screen.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/UI/UIElement.h"

namespace vx::UIMatch {

// Lower-cased, white-space runs made single spaces, no space at either end.
std::string normalised(std::string_view text);

// How much a role looks like a control: 0 for buttons, tabs, menu items, links and check boxes,
// 1 for rows, cells, sliders and text fields, 2 for any other role.
int roleRank(std::string_view role);

// The element the title names best: exact title before prefix before substring, then enabled,
// then the more control-like role, then the smaller frame; the earlier element on a full tie.
// A role, when given, must match exactly ("AXButton" and "button" both name Button).
std::optional<UIElement> find(std::string_view title, std::optional<std::string_view> role,
                              std::span<const UIElement> elements);

// The first `limit` distinct non-empty titles in list order, to offer when nothing matched.
std::vector<std::string> suggestions(std::span<const UIElement> elements, std::size_t limit);

}  // namespace vx::UIMatch
