#pragma once
// The project as an agent sees it: the document's own JSON, so that the keys it reads are the keys
// it can patch, without the bulky per-frame and per-bucket lists and with the running time added.

#include <cstddef>
#include <expected>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ProjectView {

// The most elements kept of "metadata.clicks" and "metadata.keystrokes".
constexpr std::size_t eventCap = 500;

// The document's JSON less "cameraFaces", the metadata's "cursorSamples", "rawCursorSamples" and
// "micLevels" and the transcript's "envelope", the two event lists cut to their first `eventCap`
// elements, and "duration" set to the timeline's length. Fails (`failed`) only when the document
// cannot be written as JSON.
std::expected<JSONValue, MCPToolError> make(const DemoProject& project);

// The same view of `project`, made from `earlierView`, the view of `earlier`: only the fields in
// which the two documents differ are written anew. A change of a few settings in an hour's
// document so costs what those settings take to write.
std::expected<JSONValue, MCPToolError> makeFrom(const DemoProject& project, const DemoProject& earlier,
                                                const JSONValue& earlierView);

}  // namespace vx::ProjectView
