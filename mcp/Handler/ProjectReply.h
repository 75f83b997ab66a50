#pragma once
// Results that show the project. A result goes to an agent whole or not at all, and its client reads
// no more than ToolResult::kMostBytes at once: a project too large for that is named with its size
// and the parts that take most of it, so that the agent knows what to leave out.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ProjectReply {

// ToolResult::ok(data, summary) when it fits; otherwise nothing and `tooLarge` tells why.
std::optional<JSONValue> ifItFits(const JSONValue& data, std::string_view summary);

// "with the project in it the reply would be 12.7 MB, more than the 8.0 MB one reply can carry;
// most of the project is captions (3.9 MB), redactions (1.0 MB) and transcript (0.4 MB)": for
// `data`, whose result does not fit, holding `view`.
std::string tooLarge(const JSONValue& data, std::string_view summary, const JSONValue& view);

// get_project's failure for a view that does not fit.
MCPToolError cannotShow(const JSONValue& view, std::string_view summary);

// Whether the project's view grew from `before` to `after`, compared as compact JSON.
bool grew(const JSONValue& before, const JSONValue& after);

}  // namespace vx::ProjectReply
