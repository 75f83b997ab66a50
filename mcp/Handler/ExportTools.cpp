// The tools that render a frame, list the export presets and export a project.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/Project/DemoProject.h"
#include "core/Project/ExportPreset.h"
#include "core/Project/PresentationTime.h"
#include "core/Project/VoiceoverPlan.h"
#include "core/Project/XDGUserDirectory.h"
#include "core/Util/ExportLedger.h"
#include "mcp/Handler/ExportPaths.h"
#include "mcp/Handler/ExportSettingsReading.h"
#include "mcp/Handler/ToolArguments.h"
#include "mcp/Handler/ToolCall.h"
#include "mcp/ToolResult.h"

namespace vx::ExportTools {

namespace {

constexpr std::int64_t kDefaultFrameWidth = 1280;
constexpr std::int64_t kSmallestFrameWidth = 64;
constexpr std::int64_t kLargestFrameWidth = 3840;

// A frame asked for within this of the end is the last one, so that an end read off get_project
// in rounded seconds is taken.
constexpr double kEndTolerance = 1e-3;

MCPToolError noHome() {
  return MCPToolError(MCPErrorCode::failed, "Can't find your home folder to export into.");
}

// The finished video: the intro, the timeline or a longer voiceover, then the outro.
double finishedLength(const DemoProject& project) {
  double body = project.timeline.duration();
  if (project.voiceover) body = std::max(body, project.voiceover->totalDuration());
  return PresentationTime::introDuration(project) + body + PresentationTime::outroDuration(project);
}

// Never read: the call has no one left to answer.
MCPToolError callerGone() { return MCPToolError(MCPErrorCode::failed, "Export cancelled."); }

}  // namespace

ToolOutcome renderFrame(const ToolCall& call) {
  const auto time = ToolArguments::number(call.arguments, "time");
  if (!time) return std::unexpected(ToolArguments::invalid("time is required."));
  const std::int64_t maxWidth =
      std::clamp(ToolArguments::integer(call.arguments, "max_width").value_or(kDefaultFrameWidth),
                 kSmallestFrameWidth, kLargestFrameWidth);
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));
  // Read, not opened: looking at a project leaves the person's editor as it is.
  auto project = call.backend.read(*id);
  if (!project) return std::unexpected(std::move(project.error()));
  const double length = finishedLength(*project);
  if (!(*time >= 0)) {
    return std::unexpected(ToolArguments::invalid(
        fmt::format("time must lie within the video, 0–{:.1f} s; {} is before its start.", length, *time)));
  }
  if (!(*time <= length + kEndTolerance)) {
    return std::unexpected(ToolArguments::invalid(
        fmt::format("The video is {:.1f} s long; {} is past the end.", length, *time)));
  }
  auto png = call.backend.renderFrame(*id, *time, maxWidth);
  if (!png) return std::unexpected(std::move(png.error()));
  return ToolResult::image(*png, fmt::format("Frame at {:.2f} s", *time));
}

ToolOutcome listExportPresets(const ToolCall&) {
  JSONValue::Array presets;
  for (const ExportPreset& preset : ExportPreset::all()) {
    presets.push_back(JSONValue::object({{"id", preset.id},
                                         {"name", preset.name},
                                         {"width", preset.size.width},
                                         {"height", preset.size.height},
                                         {"fps", preset.fps},
                                         {"codec", rawValue(preset.codec)},
                                         {"container", rawValue(preset.container)}}));
  }
  const std::size_t count = presets.size();
  return ToolResult::ok(JSONValue::object({{"presets", JSONValue(std::move(presets))}}),
                        fmt::format("{} presets", count));
}

ToolOutcome exportProject(const ToolCall& call) {
  auto id = ToolArguments::projectID(call.arguments);
  if (!id) return std::unexpected(std::move(id.error()));
  // Read, not opened: a call refused for its arguments leaves the editor as it was.
  auto project = call.backend.read(*id);
  if (!project) return std::unexpected(std::move(project.error()));
  auto choice = ExportSettingsReading::read(call.arguments, *project);
  if (!choice) return std::unexpected(std::move(choice.error()));

  const JSONValue* given = ToolArguments::member(call.arguments, "output_path");
  if (given && !given->isNull() && !given->asString()) {
    return std::unexpected(ToolArguments::invalid("output_path must be a text."));
  }
  // An agent that gave up while the export waited for its turn gets no file it no longer wants.
  if (call.abandoned && call.abandoned()) return std::unexpected(callerGone());
  const std::string* requested = given ? given->asString() : nullptr;
  const auto home = XDGUserDirectory::homeFolder();
  const auto folder = ExportPaths::defaultFolder();
  if (!home || !folder) return std::unexpected(noHome());
  auto reservation = ExportPaths::destination(
      requested ? std::optional<std::string_view>(*requested) : std::nullopt, project->name,
      choice->presetName, fileExtension(choice->settings.container), *folder, *home);
  if (!reservation) return std::unexpected(std::move(reservation.error()));

  const std::string written = ExportPaths::temporarySibling(*reservation);
  // However the export ends short of its place (a failure, or a backend that throws as the
  // application quits under it), the empty reservation and what was written go.
  struct AbandonUnlessPlaced {
    const std::string& written;
    const ExportPaths::Reservation& reservation;
    bool placed = false;
    ~AbandonUnlessPlaced() {
      if (!placed) ExportPaths::abandon(written, reservation);
    }
  } leftovers{written, *reservation};
  // Should this process be killed before either is done with, the next start removes them: the
  // claim from now, the movie once it is written (until then its partial file is the exporter's).
  const int folderFD = reservation->folder->get();
  const auto claim = ExportLedger::leftover(ExportLedger::LeftoverKind::claim, folderFD,
                                            reservation->path.filename().string());
  auto ledger = claim ? ExportLedger::Entry::open({*claim}) : std::nullopt;
  const MCPBackend::Placement place =
      [&](const std::filesystem::path&) -> std::expected<std::filesystem::path, MCPToolError> {
    if (ledger) {
      if (auto movie = ExportLedger::leftover(ExportLedger::LeftoverKind::partial, folderFD, written))
        (void)ledger->record({*claim, *movie});
    }
    auto placed = ExportPaths::moveIntoPlace(written, *reservation);
    if (placed) leftovers.placed = true;
    return placed;
  };
  // Written through the checked folder's descriptor, never by its path looked up again.
  auto outcome = call.backend.export_(project->id.uuidString(), choice->settings,
                                      ExportPaths::throughFolder(*reservation, written), place, call.progress,
                                      call.abandoned);
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return ToolResult::ok(JSONValue::object({{"path", outcome->path},
                                           {"bytes", outcome->bytes},
                                           {"duration", outcome->duration},
                                           {"width", outcome->width},
                                           {"height", outcome->height}}),
                        "Exported " + outcome->path);
}

}  // namespace vx::ExportTools
