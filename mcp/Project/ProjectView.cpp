#include "mcp/Project/ProjectView.h"

#include <utility>

#include "core/Project/DemoProject.h"
#include "mcp/Project/ProjectJSON.h"

namespace vx::ProjectView {
namespace {

// The lists the view leaves out or cuts, emptied or cut before encoding.
DemoProject withoutBulk(const DemoProject& project) {
  DemoProject light = ProjectJSON::withoutRecordedBulk(project, eventCap);
  light.cameraFaces = {};
  if (light.transcript) light.transcript->envelope = {};
  return light;
}

}  // namespace

std::expected<JSONValue, MCPToolError> make(const DemoProject& project) {
  auto document = ProjectJSON::encode(withoutBulk(project));
  if (!document) return std::unexpected(MCPToolError{MCPErrorCode::failed, std::move(document.error())});
  if (!document->asObject()) return JSONValue();

  JSONValue view = ProjectJSON::without(*document, {"cameraFaces"});
  if (const JSONValue* metadata = view["metadata"]; metadata && metadata->asObject()) {
    view = ProjectJSON::with(
        view, "metadata",
        ProjectJSON::without(*metadata, {"cursorSamples", "rawCursorSamples", "micLevels"}));
  }
  if (const JSONValue* transcript = view["transcript"]; transcript && transcript->asObject()) {
    view = ProjectJSON::with(view, "transcript", ProjectJSON::without(*transcript, {"envelope"}));
  }
  return ProjectJSON::with(view, "duration", project.duration());
}

}  // namespace vx::ProjectView
