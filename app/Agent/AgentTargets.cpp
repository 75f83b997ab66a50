#include "app/Agent/AgentTargets.h"

#include <cmath>

#include "core/Util/RegionMath.h"

namespace vx::AgentTargets {

namespace {

constexpr double kUnknownScreenScale = 2;

std::string quotedForAgent(const std::string& id) { return "\"" + id + "\""; }

}  // namespace

std::expected<const CaptureSource*, MCPToolError> source(std::span<const CaptureSource> sources,
                                                         CaptureSource::Kind kind, const std::string& id) {
  const std::string word = kind == CaptureSource::Kind::display ? "display" : "window";
  const std::string prefix = word + "-";
  const std::string full = id.starts_with(prefix) ? id : prefix + id;
  for (const CaptureSource& candidate : sources) {
    if (candidate.kind == kind && candidate.id == full) return &candidate;
  }
  return std::unexpected(MCPToolError(
      MCPErrorCode::notFound, "No " + word + " " + quotedForAgent(id) + ". Call list_sources for ids."));
}

std::expected<CaptureTarget, MCPToolError> resolve(const RecordRequest::Target& target,
                                                   const Desktop& desktop) {
  if (const auto* display = std::get_if<RecordRequest::Display>(&target)) {
    auto found = source(desktop.sources, CaptureSource::Kind::display, display->id);
    if (!found) return std::unexpected(found.error());
    return (*found)->target;
  }
  if (const auto* window = std::get_if<RecordRequest::Window>(&target)) {
    auto found = source(desktop.sources, CaptureSource::Kind::window, window->id);
    if (!found) return std::unexpected(found.error());
    return (*found)->target;
  }
  if (const auto* app = std::get_if<RecordRequest::App>(&target)) {
    if (desktop.isRunning && desktop.isRunning(app->bundleID))
      return CaptureTarget::application(app->bundleID);
    return std::unexpected(MCPToolError(MCPErrorCode::notFound, app->bundleID + " isn't running."));
  }
  const auto& area = std::get<RecordRequest::Area>(target);
  auto found = source(desktop.sources, CaptureSource::Kind::display, area.display);
  if (!found) return std::unexpected(found.error());
  const auto* displayTarget = std::get_if<CaptureTarget::Display>(&(*found)->target.value);
  if (!displayTarget)
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No display " + quotedForAgent(area.display) + "."));
  // A rectangle that is not finite, or lies off its display, records nothing.
  const auto invalidArea = [] {
    return std::unexpected(MCPToolError(MCPErrorCode::invalidArguments,
                                        "The area lies outside its display. Give x, y, width and height "
                                        "within the display's size from list_sources."));
  };
  for (const double value : {area.x, area.y, area.width, area.height}) {
    if (!std::isfinite(value)) return invalidArea();
  }
  const Size2 size = (*found)->size;
  const RectF bounds{0, 0, static_cast<double>(size.width), static_cast<double>(size.height)};
  const RectF clipped = RectF{area.x, area.y, area.width, area.height}.standardized().intersection(bounds);
  if (clipped.isEmpty()) return invalidArea();
  const std::optional<double> scale = desktop.scale ? desktop.scale(displayTarget->displayID) : std::nullopt;
  const RectF snapped = RegionMath::aligned(clipped, scale.value_or(kUnknownScreenScale));
  if (snapped.isEmpty()) return invalidArea();
  return CaptureTarget::region(displayTarget->displayID, snapped);
}

std::optional<std::uint32_t> countdownDisplay(const CaptureTarget& target) {
  if (const auto* display = std::get_if<CaptureTarget::Display>(&target.value)) return display->displayID;
  if (const auto* region = std::get_if<CaptureTarget::Region>(&target.value)) return region->displayID;
  return std::nullopt;
}

}  // namespace vx::AgentTargets
