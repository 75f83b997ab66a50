#include "mcp/Handler/ProjectRefResult.h"

#include <fmt/format.h>

#include <string>

#include "mcp/ToolResult.h"

namespace vx::ProjectRefResult {

namespace {
// "2026-03-04T09:15:00.250Z" without its fraction: the length of "YYYY-MM-DDTHH:MM:SS".
constexpr std::size_t kWholeSecondsLength = 19;
}  // namespace

JSONValue json(const ProjectRef& ref) {
  const std::string created = ISODate::format(ref.created).substr(0, kWholeSecondsLength) + "Z";
  return JSONValue::object({{"project_id", ref.id},
                            {"name", ref.name},
                            {"path", ref.path},
                            {"duration", ref.duration},
                            {"created", created}});
}

JSONValue refResult(const ProjectRef& ref) {
  std::string summary = fmt::format("Saved {} ({:.1f} s). Auto Polish has run.", ref.name, ref.duration);
  if (!ref.warning) return ToolResult::ok(json(ref), summary);
  // A take that lost a track says so as plainly as it says it was saved.
  summary += " " + *ref.warning;
  JSONValue::Object members = *json(ref).asObject();
  members.emplace("warning", *ref.warning);
  return ToolResult::ok(JSONValue(std::move(members)), summary);
}

}  // namespace vx::ProjectRefResult
