#include "app/Timeline/TimelineLabels.h"

#include <fmt/format.h>

#include <cctype>

#include "app/Model/ZoomScaleText.h"
#include "core/Privacy/RedactionTrack.h"
#include "core/Privacy/SensitiveKind.h"
#include "core/Project/CameraPlacement.h"
#include "core/Util/EnumTable.h"
#include "core/Util/Timecode.h"

namespace vx::TimelineLabels {

namespace {

std::string clock(double seconds) { return Timecode::format(seconds, false, 60, false); }

}  // namespace

std::string tick(double seconds, bool fractions) { return Timecode::format(seconds, false, 60, fractions); }

std::string speed(double speed) { return fmt::format("{:.2g}×", speed); }

std::string speedItem(double value) { return value == 1 ? std::string("Normal") : speed(value); }

std::string zoomLabel(const ZoomEvent& event) {
  std::string_view prefix;
  if (event.style == ZoomStyle::loupe) {
    prefix = "Loupe ";
  } else if (event.followsCursor) {
    prefix = "Follow ";
  }
  return fmt::format("{}{}", prefix, ZoomScaleText::of(event.scale));
}

std::string zoomMenuItem(ZoomKind kind) {
  if (kind == ZoomKind::loupe) return std::string(displayName(kind));
  return fmt::format("{} zoom", displayName(kind));
}

std::string_view shotLabel(SceneLayout scene) { return shortName(scene); }
std::string_view shotTitle(SceneLayout scene) { return displayName(scene); }

std::string shotHelp(const CameraShot& shot) {
  std::string help = fmt::format("{} · {}–{}", shotTitle(shot.scene), clock(shot.start), clock(shot.end));
  if (shot.reason) help += fmt::format("\n✨ {}", *shot.reason);
  return help;
}

std::string moveHelp(const CameraMove& move) {
  const std::string_view where = move.position ? std::string_view("custom spot") : displayName(move.placement);
  return fmt::format("Camera → {} · {}", where, clock(move.time));
}

std::string silenceHelp(double duration) { return fmt::format("Silence — {}", clock(duration)); }

std::string redactionLabel(const RedactionTrack& track) {
  return fmt::format("{}: {}", displayName(track.kind), track.label);
}

std::string regionDeleteItem(const OverlayKind& kind) {
  std::string name(kind.displayName());
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "Delete " + name;
}

}  // namespace vx::TimelineLabels
