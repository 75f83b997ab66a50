#include "app/Inspectors/PrivacyInspectorState.h"

#include <fmt/printf.h>
#include <algorithm>

#include "app/Inspectors/ItemBinding.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/PlayheadTime.h"
#include "appmodel/EditorSelection.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/AddedSpan.h"
#include "core/Project/DemoProject.h"
#include "core/Util/Timecode.h"

namespace vx {

namespace PrivacyInspectorState {

Overlay newRegion(RegionKind kind, double at, double length) {
  const AddedSpan span = AddedSpan::reachingEnd(at, length, kAddedRegionDuration);
  OverlayKind k = kind == RegionKind::blur   ? OverlayKind::blur(kDefaultRect, kDefaultRadius)
                  : kind == RegionKind::mask ? OverlayKind::mask(kDefaultRect)
                                             : OverlayKind::highlight(kDefaultRect);
  return Overlay(UUID::random(), std::move(k), span.start, span.duration, {0.5, 0.82}, 0.045,
                 RGBAColor::white(), RGBAColor{0, 0, 0, 0.55}, OverlayAnimation::none, OverlayAnimation::none,
                 0.35, false);
}

std::string rowSymbol(const OverlayKind& kind) {
  return std::visit(
      [](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        if constexpr (std::is_same_v<K, OverlayKind::Blur>) return "drop.fill";
        if constexpr (std::is_same_v<K, OverlayKind::Mask>) return "square.dashed.inset.filled";
        if constexpr (std::is_same_v<K, OverlayKind::Highlight>) return "rays";
        return "rectangle";
      },
      kind.value);
}

std::vector<Row> rows(const std::optional<DemoProject>& project, const EditorSelection& selection) {
  std::vector<Row> out;
  if (!project) return out;
  const bool overlay = selection.kind() == EditorSelection::Kind::overlay;
  for (const Overlay& o : project->overlays) {
    if (!o.kind.isSourceSpace()) continue;
    out.push_back({o.id, rowSymbol(o.kind), std::string(o.kind.displayName()), startText(o.start),
                   overlay && selection.id() == o.id});
  }
  return out;
}

std::optional<Overlay> selected(const std::optional<DemoProject>& project, const EditorSelection& selection) {
  if (!project || selection.kind() != EditorSelection::Kind::overlay || !selection.id()) return std::nullopt;
  for (const Overlay& o : project->overlays)
    if (o.id == *selection.id() && o.kind.isSourceSpace()) return o;
  return std::nullopt;
}

double rowSeek(const DemoProject& project, const Overlay& region, double playhead) {
  const double t = PlayheadTime::timelineTime(project, playhead);
  const double target =
      std::max(region.start, std::min(region.start + std::max(region.duration, 0.0) - 0.01, t));
  // A playhead already inside stays exactly where it is.
  if (target == t) return playhead;
  return PlayheadTime::playhead(project, target);
}

double startMaximum(const std::optional<DemoProject>& project) {
  return std::max(project ? project->timeline.duration() : 0.0, 0.1);
}
double durationMaximum(const std::optional<DemoProject>& project) {
  return std::max(project ? project->timeline.duration() : 0.0, 0.3);
}
std::string startText(double seconds) { return Timecode::format(seconds, false, 60, false); }
std::string durationText(double seconds) { return fmt::sprintf("%.1fs", seconds); }
std::string strengthText(double radius) { return fmt::sprintf("%.0f", radius); }

std::optional<double> blurRadius(const Overlay& region) {
  if (const auto* blur = std::get_if<OverlayKind::Blur>(&region.kind.value)) return blur->radius;
  return std::nullopt;
}

}  // namespace PrivacyInspectorState

namespace PrivacyEdits {

namespace {
Overlay* findRegion(DemoProject& p, const UUID& id) {
  const auto found =
      std::find_if(p.overlays.begin(), p.overlays.end(), [&](const Overlay& o) { return o.id == id; });
  return found == p.overlays.end() ? nullptr : &*found;
}
}  // namespace

UUID add(OpenDocument& document, const EditorPreview& preview, PrivacyInspectorState::RegionKind kind) {
  const auto& project = document.project.get();
  const double start = project ? PlayheadTime::timelineTime(*project, preview.time()) : 0;
  const double length = project ? project->timeline.duration() : 0;
  const Overlay region = PrivacyInspectorState::newRegion(kind, start, length);
  document.edit("Add Region", [&](DemoProject& p) { p.overlays.push_back(region); });
  document.selection.set(EditorSelection::overlay(region.id));
  return region.id;
}

void expand(OpenDocument& document, const UUID& id) {
  document.edit("Cover the Whole Frame", [&](DemoProject& p) {
    Overlay* o = findRegion(p, id);
    if (!o) return;
    const NormalizedRect whole{0, 0, 1, 1};
    std::visit(
        [&](auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, OverlayKind::Blur> || std::is_same_v<K, OverlayKind::Highlight> ||
                        std::is_same_v<K, OverlayKind::Box> || std::is_same_v<K, OverlayKind::Mask>)
            k.region = whole;
        },
        o->kind.value);
  });
}

void setRadius(OpenDocument& document, const UUID& id, double radius) {
  if (!std::isfinite(radius)) return;
  document.edit("Blur Strength", [&](DemoProject& p) {
    Overlay* o = findRegion(p, id);
    if (!o) return;
    if (auto* blur = std::get_if<OverlayKind::Blur>(&o->kind.value)) blur->radius = radius;
  });
}

void remove(OpenDocument& document, const UUID& id) {
  document.edit("Delete Region", [&](DemoProject& p) {
    std::erase_if(p.overlays, [&](const Overlay& o) { return o.id == id; });
  });
  document.selection.set(EditorSelection::none());
}

std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const Overlay& region) {
  using namespace InspectorRows;
  namespace S = PrivacyInspectorState;
  const auto item = [&](double Overlay::*field) {
    return valueOf<double>(ItemBinding(document, region, field, ItemForm::privacy));
  };
  std::vector<Row> rows;
  if (const auto radius = S::blurRadius(region)) {
    OpenDocument* m = &document;
    const UUID id = region.id;
    const double built = *radius;
    const Value<double> strength{[m, id, built] {
                                   const auto& p = m->project.get();
                                   if (p)
                                     for (const Overlay& o : p->overlays)
                                       if (o.id == id) return S::blurRadius(o).value_or(built);
                                   return built;
                                 },
                                 [m, id](const double& v) { setRadius(*m, id, v); }};
    rows.push_back(Slider{"Strength", strength, S::kSoftestBlur, S::kStrongestBlur, S::strengthText});
  }
  const auto& project = document.project.get();
  rows.push_back(Slider{"Start", item(&Overlay::start), 0, S::startMaximum(project), S::startText});
  rows.push_back(Slider{"Duration", item(&Overlay::duration), S::kShortestRegion, S::durationMaximum(project),
                        S::durationText});
  return rows;
}

}  // namespace PrivacyEdits

}  // namespace vx
