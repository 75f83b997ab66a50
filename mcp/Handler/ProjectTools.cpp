// The tools that list, open, show and change projects.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Util/Counted.h"
#include "mcp/Handler/ProjectRefResult.h"
#include "mcp/Handler/ProjectReply.h"
#include "mcp/Handler/ProjectViewCache.h"
#include "mcp/Handler/ToolArguments.h"
#include "mcp/Handler/ToolCall.h"
#include "mcp/Project/ProjectActions.h"
#include "mcp/Project/ProjectPatch.h"
#include "mcp/ToolResult.h"

namespace vx::ProjectTools {

namespace {

using ToolArguments::invalid;

constexpr std::int64_t kDefaultProjectLimit = 20;
constexpr std::int64_t kMostProjects = 200;

// The long actions that need the recording or the speech service: the backend runs them.
constexpr std::array<std::string_view, 4> kBackendActions = {"transcribe", "hide_secrets",
                                                             "draft_voiceover_script", "generate_voiceover"};

// Options of the pure actions whose values the document code would take at any size.
constexpr std::int64_t kFewestCaptionCharacters = 10;
constexpr std::int64_t kMostCaptionCharacters = 200;
constexpr double kSlowestTypingRate = 1;
constexpr double kFastestTypingRate = 16;

std::expected<void, MCPToolError> checkActionOptions(std::string_view action, const JSONValue& options) {
  if (action == "captions_from_transcript") {
    const auto characters = ToolArguments::integer(options, "max_characters");
    if (characters && (*characters < kFewestCaptionCharacters || *characters > kMostCaptionCharacters)) {
      return std::unexpected(invalid(
          ToolArguments::rangeMessage("max_characters", kFewestCaptionCharacters, kMostCaptionCharacters)));
    }
  } else if (action == "speed_up_typing") {
    const auto rate = ToolArguments::number(options, "rate");
    if (rate && !(*rate >= kSlowestTypingRate && *rate <= kFastestTypingRate)) {
      return std::unexpected(
          invalid(ToolArguments::rangeMessage("rate", kSlowestTypingRate, kFastestTypingRate)));
    }
  }
  return {};
}

}  // namespace

ToolOutcome listProjects(const ToolCall& call) {
  const std::int64_t limit =
      std::clamp(ToolArguments::integer(call.arguments, "limit").value_or(kDefaultProjectLimit),
                 std::int64_t{1}, kMostProjects);
  const std::vector<ProjectRef> refs = call.backend.listProjects(limit);
  JSONValue::Array projects;
  projects.reserve(refs.size());
  for (const ProjectRef& ref : refs) projects.push_back(ProjectRefResult::json(ref));
  const std::size_t count = projects.size();
  return ToolResult::ok(JSONValue::object({{"projects", JSONValue(std::move(projects))}}),
                        counted(static_cast<std::int64_t>(count), "project", "projects"));
}

ToolOutcome openProject(const ToolCall& call) {
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));
  auto project = call.backend.open(*id);
  if (!project) return std::unexpected(std::move(project.error()));
  return ToolResult::ok(
      JSONValue::object({{"project_id", project->id.uuidString()}, {"name", project->name}}),
      "Opened " + project->name + " in the editor.");
}

ToolOutcome getProject(const ToolCall& call) {
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));
  // Read, not opened: looking at a project leaves the person's editor as it is.
  auto project = call.backend.read(*id);
  if (!project) return std::unexpected(std::move(project.error()));
  // The reply is made of the document alone, so a document shown before is shown as it was.
  const auto kept = call.views.find(*project);
  if (kept && kept->reply) return *kept->reply;
  auto view = kept ? std::expected<JSONValue, MCPToolError>(kept->view) : call.views.made(*project);
  if (!view) return std::unexpected(std::move(view.error()));
  const std::string summary = fmt::format("{}, {:.1f} s", project->name, project->timeline.duration());
  auto shown = ProjectReply::ifItFits(*view, summary);
  call.views.keep(*project, *view, shown);
  if (shown) return std::move(*shown);
  return std::unexpected(ProjectReply::cannotShow(*view, summary));
}

ToolOutcome editProject(const ToolCall& call) {
  const JSONValue* patch = call.arguments["patch"];
  if (!patch || !patch->asObject()) return std::unexpected(invalid("patch must be a JSON object."));
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));

  std::vector<std::string> changed;
  const auto summaryOf = [&changed] {
    std::string joined;
    for (const std::string& key : changed) joined += (joined.empty() ? "" : ", ") + key;
    return "Changed " + joined + ".";
  };
  const auto dataOf = [&changed](const JSONValue& view) {
    return JSONValue::object(
        {{"changed", JSONValue(JSONValue::Array(changed.begin(), changed.end()))}, {"project", view}});
  };
  // The patched document and its result, which serve as the reply when the backend keeps the document
  // as the change left it.
  std::optional<DemoProject> patched;
  std::optional<JSONValue> patchedView;
  std::optional<JSONValue> shownPatched;
  auto edited =
      call.backend.edit(*id, call.label, [&](DemoProject& project) -> std::expected<void, MCPToolError> {
        auto result = ProjectPatch::apply(*patch, project);
        if (!result) return std::unexpected(std::move(result.error()));
        changed = std::move(result->changed);
        // A patch may not make the project too large to show; one that makes it smaller is taken,
        // so that a project that came too large can be brought back.
        auto after = call.views.made(result->project);
        if (!after) return std::unexpected(std::move(after.error()));
        shownPatched = ProjectReply::ifItFits(dataOf(*after), summaryOf());
        if (!shownPatched) {
          auto before = call.views.view(project);
          if (!before || ProjectReply::grew(*before, *after)) {
            return std::unexpected(MCPToolError(
                MCPErrorCode::invalidPatch, "This patch would make the project too large to show: " +
                                                ProjectReply::tooLarge(dataOf(*after), summaryOf(), *after) +
                                                ". Send less, or leave some of it out."));
          }
        }
        patched = result->project;
        patchedView = std::move(*after);
        project = std::move(result->project);
        return {};
      });
  if (!edited) return std::unexpected(std::move(edited.error()));
  if (patched && *edited == *patched) {
    call.views.keep(*edited, *patchedView);
    if (shownPatched) return std::move(*shownPatched);
  }
  auto view = call.views.view(*edited);
  if (!view) return std::unexpected(std::move(view.error()));
  if (auto shown = ProjectReply::ifItFits(dataOf(*view), summaryOf())) return std::move(*shown);
  // Made smaller, and still too large to show.
  return ToolResult::ok(
      JSONValue::object({{"changed", JSONValue(JSONValue::Array(changed.begin(), changed.end()))}}),
      summaryOf() + " The project is left out of this reply: " +
          ProjectReply::tooLarge(dataOf(*view), summaryOf(), *view) + ".");
}

ToolOutcome editTimeline(const ToolCall& call) {
  auto op = ProjectActions::timelineOp(call.arguments);
  if (!op) return std::unexpected(std::move(op.error()));
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));

  auto edited =
      call.backend.edit(*id, call.label, [&](DemoProject& project) -> std::expected<void, MCPToolError> {
        // A refused operation has changed nothing, so the document needs no copy of its own here.
        return ProjectActions::apply(*op, project);
      });
  if (!edited) return std::unexpected(std::move(edited.error()));
  auto view = call.views.view(*edited);
  if (!view) return std::unexpected(std::move(view.error()));
  const double duration = edited->timeline.duration();
  const std::string summary = fmt::format("Timeline edited. Now {:.2f} s.", duration);
  if (auto shown = ProjectReply::ifItFits(*view, summary)) return std::move(*shown);
  return ToolResult::ok(JSONValue::object({{"duration", duration}}),
                        summary + " The project is left out of this reply: " +
                            ProjectReply::tooLarge(*view, summary, *view) + ".");
}

ToolOutcome runAction(const ToolCall& call) {
  const std::string* action = ToolArguments::text(call.arguments, "action");
  if (!action) return std::unexpected(invalid("action is required."));
  const JSONValue* given = call.arguments["options"];
  const JSONValue options = given ? *given : JSONValue(JSONValue::Object{});
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));

  std::string message;
  if (ProjectActions::isPure(*action)) {
    if (auto checked = checkActionOptions(*action, options); !checked)
      return std::unexpected(checked.error());
    auto edited =
        call.backend.edit(*id, call.label, [&](DemoProject& project) -> std::expected<void, MCPToolError> {
          auto summary = ProjectActions::run(*action, options, project);
          if (!summary) return std::unexpected(std::move(summary.error()));
          message = std::move(*summary);
          return {};
        });
    if (!edited) return std::unexpected(std::move(edited.error()));
  } else if (std::ranges::find(kBackendActions, *action) != kBackendActions.end()) {
    auto result = call.backend.runAsync(*action, options, *id, call.label);
    if (!result) return std::unexpected(std::move(result.error()));
    message = std::move(*result);
  } else {
    return std::unexpected(invalid(fmt::format("Unknown action \"{}\".", *action)));
  }
  return ToolResult::ok(JSONValue::object({{"action", *action}, {"result", message}}), message);
}

}  // namespace vx::ProjectTools
