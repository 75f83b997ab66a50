#include "app/Inspectors/TextInspectorState.h"

#include <fmt/printf.h>
#include <algorithm>
#include <cmath>

#include "app/Inspectors/ItemBinding.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/PlayheadTime.h"
#include "appmodel/EditorSelection.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/AddedSpan.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ItemEdits.h"
#include "core/Util/Timecode.h"

namespace vx {

namespace TextInspectorState {

Overlay newOverlay(AddKind kind, const std::string& text, double start, double duration) {
  OverlayKind k = kind == AddKind::title     ? OverlayKind::title(text)
                  : kind == AddKind::callout ? OverlayKind::callout(text)
                                             : OverlayKind::command(text);
  const UnitPoint2 position = k.isSourceSpace() ? UnitPoint2::center() : UnitPoint2{0.5, 0.8};
  return Overlay(UUID::random(), std::move(k), start, std::max(duration, 0.1), position, 0.045,
                 RGBAColor::white(), RGBAColor{0, 0, 0, 0.55}, OverlayAnimation::slideUp,
                 OverlayAnimation::fade, kAddedAnimationDuration, false);
}

AddedPlacement addedPlacement(double at, double timelineLength) {
  const double from = std::isfinite(at) ? at : 0;
  const AddedSpan span = AddedSpan::placed(from - kAddedAnimationDuration, kAddedDuration, timelineLength);
  // Whole from the entrance's end to the exit's start; on a span too short for both, at its middle.
  const double wholeFrom = span.start + kAddedAnimationDuration;
  const double wholeUntil = span.start + span.duration - kAddedAnimationDuration;
  const double wholeAt = wholeFrom <= wholeUntil ? std::clamp(from, wholeFrom, wholeUntil)
                                                 : span.start + span.duration / 2;
  return {span, wholeAt};
}

std::optional<Overlay> selected(const std::optional<DemoProject>& project, const EditorSelection& selection) {
  if (!project || selection.kind() != EditorSelection::Kind::overlay || !selection.id()) return std::nullopt;
  for (const Overlay& o : project->overlays)
    if (o.id == *selection.id()) return o;
  return std::nullopt;
}

double startMaximum(const std::optional<DemoProject>& project) {
  return std::max(project ? project->timeline.duration() : 0.0, 0.1);
}

std::string startText(double seconds) { return Timecode::format(seconds, false, 60, false); }
std::string durationText(double seconds) { return fmt::sprintf("%.1fs", seconds); }
std::string percentText(double v) { return fmt::sprintf("%.0f%%", v * 100); }
std::string sizeText(double v) { return fmt::sprintf("%.1f%%", v * 100); }
std::string cardSizeText(double v) { return percentText(v); }

std::vector<LabeledOption<OverlayAnimation>> animationOptions() { return enumOptions<OverlayAnimation>(); }

TitleCard defaultCard(bool intro) {
  return TitleCard(intro ? "Introducing" : "Thanks for watching", "", 2, RGBAColor{0.07, 0.075, 0.09, 1},
                   RGBAColor::white(), 0.1, OverlayAnimation::fade);
}

}  // namespace TextInspectorState

namespace TextEdits {

UUID add(OpenDocument& document, EditorPreview& preview, TextInspectorState::AddKind kind,
         const std::string& text) {
  const auto& project = document.project.get();
  const double at = project ? PlayheadTime::timelineTime(*project, preview.time()) : 0;
  const TextInspectorState::AddedPlacement placed =
      TextInspectorState::addedPlacement(at, project ? project->timeline.duration() : 0);
  Overlay overlay = TextInspectorState::newOverlay(kind, text, placed.span.start, placed.span.duration);
  const UUID id = overlay.id;
  document.edit("Add Text", [&](DemoProject& p) { p.overlays.push_back(overlay); });
  document.selection.set(EditorSelection::overlay(id));
  if (placed.wholeAt != at && document.project.get())
    preview.seek(PlayheadTime::playhead(*document.project.get(), placed.wholeAt));
  return id;
}

void setColour(OpenDocument& document, const UUID& id, const RGBAColor& colour) {
  document.edit("Text Colour", [&](DemoProject& p) {
    const auto found =
        std::find_if(p.overlays.begin(), p.overlays.end(), [&](const Overlay& o) { return o.id == id; });
    if (found != p.overlays.end()) found->color = colour;
  });
}

void remove(OpenDocument& document, const UUID& id) {
  document.edit("Delete Text", [&](DemoProject& p) {
    std::erase_if(p.overlays, [&](const Overlay& o) { return o.id == id; });
  });
  document.selection.set(EditorSelection::none());
}

void setCard(OpenDocument& document, bool intro, const std::optional<TitleCard>& card) {
  document.edit(intro ? "Intro Card" : "Outro Card",
                [&](DemoProject& p) { (intro ? p.intro : p.outro) = card; });
}

}  // namespace TextEdits

}  // namespace vx

namespace vx::TextEdits {

CustomBinding<double> positionAxis(OpenDocument& document, const Overlay& overlay, bool horizontal) {
  OpenDocument* m = &document;
  const UUID id = overlay.id;
  const double built = horizontal ? overlay.position.x : overlay.position.y;
  const auto now = [m, id, built, horizontal] {
    const auto& p = m->project.get();
    if (p)
      for (const Overlay& o : p->overlays)
        if (o.id == id) return horizontal ? o.position.x : o.position.y;
    return built;
  };
  return {m,
          "Edit Overlay",
          now,
          CustomTests::equalTo<double>(now),
          [id, horizontal](DemoProject& p, const double& v) {
            ItemEdits::editOverlay(
                p, id, [&](Overlay& o) { (horizontal ? o.position.x : o.position.y) = v; },
                ItemEdits::Ownership::takeOver);
          },
          {}};
}

std::vector<InspectorRows::Row> editorRows(OpenDocument& document, const Overlay& overlay) {
  using namespace InspectorRows;
  namespace S = TextInspectorState;
  const auto item = [&](auto field) { return ItemBinding(document, overlay, field, ItemForm::text); };
  return {
      Slider{"Start", valueOf<double>(item(&Overlay::start)), 0, S::startMaximum(document.project.get()),
             S::startText},
      Slider{"Duration", valueOf<double>(item(&Overlay::duration)), 0.3, 15, S::durationText},
      Slider{"X", valueOf<double>(positionAxis(document, overlay, true)), 0, 1, S::percentText},
      Slider{"Y", valueOf<double>(positionAxis(document, overlay, false)), 0, 1, S::percentText},
      Slider{"Size", valueOf<double>(item(&Overlay::fontSize)), 0.015, 0.12, S::sizeText},
      menu("Animate in", S::animationOptions(), valueOf<OverlayAnimation>(item(&Overlay::animationIn))),
  };
}

std::vector<InspectorRows::Row> cardRows(OpenDocument& document, bool intro) {
  using namespace InspectorRows;
  namespace S = TextInspectorState;
  return {
      Slider{"Duration", valueOf<double>(cardField(document, intro, &TitleCard::duration)), 0.5, 8,
             S::durationText},
      Slider{"Size", valueOf<double>(cardField(document, intro, &TitleCard::fontSize)), 0.04, 0.2,
             S::cardSizeText},
      menu("Animation", S::animationOptions(),
           valueOf<OverlayAnimation>(cardField(document, intro, &TitleCard::animation))),
  };
}

}  // namespace vx::TextEdits
