#pragma once
// Changing a project's settings by a JSON merge patch (RFC 7386) against the JSON the agent sees:
// the patch's top-level keys are checked, merged into the document's JSON, and the result read
// back with the document's tolerant reader. The timeline and the recorded data cannot be patched.

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Util/Date.h"
#include "core/Util/DecodingError.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ProjectPatch {

// Top-level keys a patch may not name.
constexpr std::array<std::string_view, 6> protectedKeys = {
    "id", "version", "metadata", "assetDurations", "createdAt", "timeline"};

struct Result {
  DemoProject project;
  std::vector<std::string> changed;  // the patch's top-level keys, sorted
  bool operator==(const Result&) const = default;
};

// The patched document, stamped `modifiedAt` = `now`; `project` itself is never changed. Every
// failure is `invalidPatch` with a sentence for the agent; a value out of its range fails with the
// path of the field.
std::expected<Result, MCPToolError> apply(const JSONValue& patch, const DemoProject& project, Date now);
std::expected<Result, MCPToolError> apply(const JSONValue& patch, const DemoProject& project);

// RFC 7386: objects merge key by key, null removes a key, anything else replaces the value whole.
JSONValue merge(const JSONValue& target, const JSONValue& patch);

// One line for the agent: "zoomEvents.2.scale must be a number, not a string.", "zoomEvents.2.scale:
// <what was wrong>", or "<path>.<key>: missing".
std::string describe(const DecodingError& error);

}  // namespace vx::ProjectPatch
