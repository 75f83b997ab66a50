#include "app/Inspectors/ZoomInspectorState.h"

#include <fmt/format.h>
#include <algorithm>

#include "app/Model/PlayheadTime.h"
#include "app/Model/ZoomScaleText.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/ItemEdits.h"
#include "core/Util/Easing.h"
#include "core/Util/Timecode.h"

namespace vx {

namespace ZoomInspectorState {

std::optional<ZoomEvent> selectedZoom(const std::optional<DemoProject>& project,
                                      const EditorSelection& selection) {
  if (!project || selection.kind() != EditorSelection::Kind::zoom || !selection.id()) return std::nullopt;
  for (const ZoomEvent& z : project->zoomEvents)
    if (z.id == *selection.id()) return z;
  return std::nullopt;
}

ZoomKind pickedKind(const ZoomEvent& zoom) {
  const ZoomKind kind = zoom.kind();
  if (kind != ZoomKind::automatic) return kind;
  return zoom.followsCursor ? ZoomKind::follow : ZoomKind::manual;
}

Editor editor(const DemoProject* project, const std::optional<ZoomEvent>& zoom) {
  Editor e;
  e.title = "Zoom";
  if (!zoom) return e;
  const bool loupe = zoom->isLoupe();
  e.title = loupe ? "Glass Loupe" : "Zoom";
  e.scaleLabel = loupe ? "Magnify" : "Scale";
  e.scaleRange = loupe ? SliderRange{1.2, 4.0} : SliderRange{1.0, 3.0};
  e.showsLensSize = loupe;
  e.showsCentre = !zoom->followsCursor;
  e.showsMotionBlur = !loupe;
  e.showsFollowToggle = loupe;
  e.showsAutomaticNote = zoom->isAutomatic;
  e.summary = std::string(summary(zoom->kind()));
  e.centreButton = loupe ? "Move to cursor" : "Centre on cursor";
  e.startRange = {0, std::max(project ? project->timeline.duration() : 0.0, 0.1)};
  return e;
}

std::string scaleText(double scale) { return ZoomScaleText::of(scale); }
std::string percentText(double value) { return fmt::format("{:.0f}%", value * 100); }
std::string timeText(double seconds) { return Timecode::format(seconds, false, 60, false); }
std::string durationText(double seconds) { return fmt::format("{:.1f}s", seconds); }
std::string rampText(double seconds) { return fmt::format("{:.2f}s", seconds); }

std::vector<LabeledOption<ZoomKind>> kindOptions() {
  std::vector<LabeledOption<ZoomKind>> out;
  for (ZoomKind k : pickableZoomKinds) out.push_back({k, std::string(displayName(k))});
  return out;
}

std::vector<LabeledOption<Easing>> easingOptions() { return enumOptions<Easing>(); }

std::vector<ListRow> list(const std::optional<DemoProject>& project, const EditorSelection& selection) {
  std::vector<ListRow> rows;
  if (!project) return rows;
  rows.reserve(project->zoomEvents.size());
  for (const ZoomEvent& z : project->zoomEvents) {
    ListRow row;
    row.id = z.id;
    row.time = timeText(z.start);
    row.symbol = std::string(symbol(z.kind()));
    row.scale = ZoomScaleText::of(z.scale);
    row.note = z.note;
    row.isAutomatic = z.isAutomatic;
    row.isSelected = selection == EditorSelection::zoom(z.id);
    rows.push_back(std::move(row));
  }
  return rows;
}

double seekTarget(const DemoProject& project, const ZoomEvent& zoom) {
  return PlayheadTime::playhead(project, zoom.start + zoom.duration * 0.5);
}

}  // namespace ZoomInspectorState

namespace ZoomEdits {

namespace {

void editZoom(OpenDocument& document, const UUID& id, const std::function<void(ZoomEvent&)>& change) {
  document.edit("Change Zoom", [&](DemoProject& p) { ItemEdits::editZoom(p, id, change); });
}

void setCentre(OpenDocument& document, const UUID& id, double value, double UnitPoint2::*axis) {
  if (!std::isfinite(value)) return;
  const ZoomEvent* zoom = zoom_edits_detail::live(document, id);
  if (!zoom || zoom->center.*axis == value) return;
  editZoom(document, id, [&](ZoomEvent& z) { z.center.*axis = value; });
}

}  // namespace

void setCentreX(OpenDocument& document, const UUID& id, double x) {
  setCentre(document, id, x, &UnitPoint2::x);
}
void setCentreY(OpenDocument& document, const UUID& id, double y) {
  setCentre(document, id, y, &UnitPoint2::y);
}

void setKind(OpenDocument& document, const UUID& id, ZoomKind kind) {
  const ZoomEvent* zoom = zoom_edits_detail::live(document, id);
  if (!zoom || zoom->kind() == kind) return;
  editZoom(document, id, [&](ZoomEvent& z) { z.setKind(kind); });
}

void centreOnCursor(OpenDocument& document, const UUID& id) {
  const auto& project = document.project.get();
  const ZoomEvent* zoom = zoom_edits_detail::live(document, id);
  if (!project || !zoom) return;
  const double middle = zoom->start + zoom->duration * 0.5;
  const double source = project->timeline.sourceTime(middle).value_or(middle);
  const std::optional<UnitPoint2> pointer = project->metadata.cursorPosition(source);
  if (!pointer) return;
  const UnitPoint2 at = *pointer;
  document.edit("Centre Zoom",
                [&](DemoProject& p) { ItemEdits::editZoom(p, id, [&](ZoomEvent& z) { z.center = at; }); });
}

void remove(OpenDocument& document, const UUID& id) {
  document.edit("Delete Zoom", [&](DemoProject& p) {
    std::erase_if(p.zoomEvents, [&](const ZoomEvent& z) { return z.id == id; });
  });
  document.selection.set(EditorSelection::none());
}

std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const ZoomEvent& drawn,
                                           const ZoomInspectorState::Editor& view) {
  using namespace InspectorRows;
  namespace S = ZoomInspectorState;
  OpenDocument* m = &document;
  const UUID id = drawn.id;
  const auto field = [&]<class T>(T ZoomEvent::*f) -> Value<T> {
    const T fallback = drawn.*f;
    return {[m, id, f, fallback] { return read(*m, id, f, fallback); },
            [m, id, f](const T& v) { setField(*m, id, f, v); }};
  };
  const auto centre = [&](double UnitPoint2::*axis, void (*set)(OpenDocument&, const UUID&, double)) {
    return Value<double>{[m, id, drawn, axis] {
                           const ZoomEvent* live = zoom_edits_detail::live(*m, id);
                           return (live ? *live : drawn).center.*axis;
                         },
                         [m, id, set](const double& v) { set(*m, id, v); }};
  };
  const auto slider = [](std::string label, Value<double> value, S::SliderRange range,
                         std::string (*format)(double)) {
    return Slider{std::move(label), std::move(value), range.lo, range.hi, format};
  };
  std::vector<Row> rows;
  rows.push_back(slider(view.scaleLabel, field(&ZoomEvent::scale), view.scaleRange, S::scaleText));
  if (view.showsLensSize)
    rows.push_back(slider("Lens size", field(&ZoomEvent::loupeSize), S::kLensSizeRange, S::percentText));
  if (view.showsCentre) {
    rows.push_back(slider("X", centre(&UnitPoint2::x, setCentreX), {0, 1}, S::percentText));
    rows.push_back(slider("Y", centre(&UnitPoint2::y, setCentreY), {0, 1}, S::percentText));
  }
  rows.push_back(slider("Start", field(&ZoomEvent::start), view.startRange, S::timeText));
  rows.push_back(slider("Duration", field(&ZoomEvent::duration), S::kDurationRange, S::durationText));
  rows.push_back(slider("Ramp in", field(&ZoomEvent::rampIn), S::kRampRange, S::rampText));
  rows.push_back(slider("Ramp out", field(&ZoomEvent::rampOut), S::kRampRange, S::rampText));
  if (view.showsMotionBlur)
    rows.push_back(slider("Motion blur", field(&ZoomEvent::motionBlur), {0, 1}, S::percentText));
  if (view.showsFollowToggle)
    rows.push_back(Toggle{std::string(S::kFollowTitle), std::string(S::kFollowSubtitle),
                          field(&ZoomEvent::followsCursor)});
  rows.push_back(menu("Easing", S::easingOptions(), field(&ZoomEvent::easing)));
  return rows;
}

}  // namespace ZoomEdits

}  // namespace vx
