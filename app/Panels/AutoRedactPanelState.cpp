#include "app/Panels/AutoRedactPanelState.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "appmodel/OpenDocument.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/DemoProject.h"
#include "core/Util/Timecode.h"

namespace vx {

namespace AutoRedactPanelState {

namespace {

std::string redactTime(double seconds) { return Timecode::format(seconds, false, 60, false); }

double introShift(const DemoProject& project) {
  return project.intro && !project.intro->isEmpty() ? project.intro->duration : 0;
}

}  // namespace

Status status(const std::optional<DemoProject>& project, bool scanning) {
  if (!project || !project->redactionScan || scanning) return {};
  if (!ProjectRedactions::isRedactionScanCurrent(*project)) return {Status::Kind::outOfDate, kOutOfDate};
  const bool anyOn = std::any_of(project->redactions.begin(), project->redactions.end(),
                                 [](const RedactionTrack& t) { return t.isEnabled; });
  if (anyOn)
    return {Status::Kind::covered,
            "Covered: " + ProjectRedactions::redactionSummary(*project) +
                ". Review them before sharing — text that could not be read is not covered."};
  // Items were found and all switched off: saying "Nothing found" would hide what is on screen.
  if (!project->redactions.empty())
    return {Status::Kind::noneCovered,
            fmt::format("{} found, none covered. Check the video yourself before sharing it.",
                        project->redactions.size())};
  return {Status::Kind::nothingFound, kNothingFound};
}

std::string percentText(double progress) {
  const double percent = std::isfinite(progress) ? std::trunc(std::clamp(progress, 0.0, 1.0) * 100) : 0;
  return fmt::format("{}%", static_cast<int>(percent));
}

std::string scanButtonTitle(const std::optional<DemoProject>& project) {
  return project && project->redactionScan ? "Scan again" : "Find sensitive info";
}

std::vector<KindSwitch> kindSwitches() {
  const SensitiveKind order[] = {SensitiveKind::apiKey,     SensitiveKind::token, SensitiveKind::secret,
                                 SensitiveKind::email,      SensitiveKind::phone, SensitiveKind::card,
                                 SensitiveKind::privateKey, SensitiveKind::name};
  std::vector<KindSwitch> out;
  for (SensitiveKind k : order) {
    std::optional<std::string> subtitle;
    if (k == SensitiveKind::name) subtitle = "People's names. Often finds UI words too.";
    out.push_back({k, std::string(displayName(k)), subtitle});
  }
  return out;
}

std::vector<std::string> splitCustomWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t comma = std::min(text.find(',', from), text.size());
    std::string_view piece = text.substr(from, comma - from);
    const auto first = piece.find_first_not_of(" \t");
    if (first != std::string_view::npos) {
      const auto last = piece.find_last_not_of(" \t");
      words.emplace_back(piece.substr(first, last - first + 1));
    }
    from = comma + 1;
  }
  return words;
}

std::string joinCustomWords(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

namespace {

// The row of `track`, its first timeline span given by `spans` (sorted by start, as
// ProjectRedactions::timelineSpans has them).
Row rowWithSpans(const DemoProject& project, const RedactionTrack& track,
                 const std::vector<TimeRange>& spans) {
  Row r{track.id,
        track.kind,
        std::string(symbol(track.kind)),
        std::string(displayName(track.kind)),
        track.label,
        track.isEnabled,
        "cut",
        std::nullopt};
  if (!spans.empty()) {
    const TimeRange& first = spans.front();
    r.time = redactTime(first.start);
    r.seekTo = first.start + std::min(0.5 * first.duration, 0.1) + introShift(project);
  }
  return r;
}

TimeRange sourceSpan(const RedactionTrack& track) {
  return TimeRange::make(track.start, std::max(0.0, track.end - track.start));
}

std::optional<std::string_view> trackAsset(const RedactionTrack& track) {
  return track.asset ? std::optional<std::string_view>(*track.asset) : std::nullopt;
}

}  // namespace

Row row(const DemoProject& project, const RedactionTrack& track) {
  return rowWithSpans(project, track,
                      ProjectRedactions::timelineSpans(project, sourceSpan(track), trackAsset(track)));
}

// One finder for the whole list: each track then looks only at the clips that may play it,
// where a search of its own would walk every clip of the timeline.
std::vector<Row> rows(const std::optional<DemoProject>& project) {
  std::vector<Row> out;
  if (!project) return out;
  out.reserve(project->redactions.size());
  const ProjectRedactions::TimelineSpanFinder finder(*project);
  for (const RedactionTrack& t : project->redactions)
    out.push_back(rowWithSpans(*project, t, finder.spans(sourceSpan(t), trackAsset(t))));
  return out;
}

std::optional<Detail> detail(const std::optional<DemoProject>& project, const std::optional<UUID>& selected) {
  if (!project || !selected) return std::nullopt;
  for (const RedactionTrack& t : project->redactions) {
    if (t.id != *selected) continue;
    return Detail{t.id, std::string(displayName(t.kind)), t.label, t.style,
                  redactTime(t.start) + " – " + redactTime(t.end) + " of the recording"};
  }
  return std::nullopt;
}

}  // namespace AutoRedactPanelState

namespace AutoRedactEdits {

namespace {
template <class F>
void onRedactionTrack(DemoProject& p, const UUID& id, F change) {
  for (RedactionTrack& t : p.redactions)
    if (t.id == id) return change(t);
}
}  // namespace

void setKind(OpenDocument& document, SensitiveKind kind, bool on) {
  document.edit("What to Look For", [&](DemoProject& p) {
    if (on)
      p.redactionSettings.kinds.insert(kind);
    else
      p.redactionSettings.kinds.erase(kind);
  });
}

void commitCustomWords(OpenDocument& document, std::string_view text) {
  const auto words = AutoRedactPanelState::splitCustomWords(text);
  document.edit("Custom Words", [&](DemoProject& p) {
    p.redactionSettings.customWords = words;
    if (!words.empty()) p.redactionSettings.kinds.insert(SensitiveKind::custom);
  });
}

void setPrefersBlur(OpenDocument& document, bool on) {
  document.edit("Cover with Blur", [&](DemoProject& p) {
    p.redactionSettings.prefersBlur = on;
    for (RedactionTrack& t : p.redactions)
      if (t.isAutomatic) t.style = on ? RedactionStyle::blur : RedactionStyle::mask;
  });
}

void setEnabled(OpenDocument& document, const UUID& id, bool on) {
  document.edit("Cover Item", [&](DemoProject& p) {
    onRedactionTrack(p, id, [&](RedactionTrack& t) { t.isEnabled = on; });
  });
}

void setStyle(OpenDocument& document, const UUID& id, RedactionStyle style) {
  document.edit("Cover Style", [&](DemoProject& p) {
    onRedactionTrack(p, id, [&](RedactionTrack& t) { t.style = style; });
  });
}

void remove(OpenDocument& document, const UUID& id) {
  document.edit("Delete Cover", [&](DemoProject& p) {
    std::erase_if(p.redactions, [&](const RedactionTrack& t) { return t.id == id; });
  });
  document.selection.set(EditorSelection::none());
}

}  // namespace AutoRedactEdits

}  // namespace vx
