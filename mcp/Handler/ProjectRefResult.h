#pragma once
// How a saved project is shown to an agent: as JSON, and as the result of a finished recording.

#include "mcp/Handler/ProjectRef.h"
#include "mcp/JSONValue.h"

namespace vx::ProjectRefResult {

// {"project_id", "name", "path", "duration", "created"}; the date in UTC to the whole second.
JSONValue json(const ProjectRef& ref);
// ok(json(ref), "Saved <name> (<duration, one decimal> s). Auto Polish has run.").
JSONValue refResult(const ProjectRef& ref);

}  // namespace vx::ProjectRefResult
