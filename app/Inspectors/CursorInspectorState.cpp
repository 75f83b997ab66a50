#include "app/Inspectors/CursorInspectorState.h"

#include <fmt/printf.h>

#include <algorithm>

#include "app/Inspectors/FieldBinding.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"
#include "core/Util/Counted.h"

namespace vx {

namespace CursorInspectorState {

View make(const std::optional<DemoProject>& project) {
  View view;
  if (project) {
    view.cursor = project->cursor;
    view.clicks = static_cast<std::size_t>(
        std::ranges::count_if(project->metadata.clicks, [](const ClickEvent& c) { return !c.isInferred; }));
  }
  view.showsVolume = view.cursor.clickSound;
  return view;
}

std::string sizeText(double size) { return percentText(size); }
std::string percentText(double fraction) { return fmt::sprintf("%.0f%%", fraction * 100); }
std::string idleText(double seconds) { return seconds < 0.05 ? "Never" : fmt::sprintf("%.1fs", seconds); }
std::string motionBlurText(double amount) { return amount < 0.01 ? "Off" : percentText(amount); }
std::string durationText(double seconds) { return fmt::sprintf("%.2fs", seconds); }
std::string clicksText(std::size_t count) {
  return counted(static_cast<std::int64_t>(count), "click", "clicks") + " captured";
}

std::vector<LabeledOption<CursorStyle>> styleOptions() { return enumOptions<CursorStyle>(); }
std::vector<LabeledOption<ClickEffect>> effectOptions() { return enumOptions<ClickEffect>(); }

}  // namespace CursorInspectorState

namespace CursorEdits {

namespace {
CursorSettings cursorNow(const AppModel& model) {
  const auto& project = model.document().project.get();
  return project ? project->cursor : CursorSettings{};
}
}  // namespace

CustomBinding<double> smoothing(AppModel& model) {
  AppModel* m = &model;
  // An amount still being smoothed is the one shown and the one a step is measured from.
  const auto current = [m] { return m->pendingCursorSmoothing().value_or(cursorNow(*m).smoothing); };
  return {&m->document(),
          "Cursor Smoothing",
          current,
          [m, current](const double& v) {
            return !m->document().project.get() ||
                   std::abs(v - current()) <= CursorInspectorState::kTolerance;
          },
          {},
          [m](const double& v) { m->setCursorSmoothing(v); }};
}

CustomBinding<RGBAColor> clickColor(AppModel& model) {
  AppModel* m = &model;
  return {&m->document(),
          "Click Colour",
          [m] { return cursorNow(*m).clickColor; },
          {},
          [](DemoProject& p, const RGBAColor& c) { p.cursor.clickColor = c; },
          {}};
}

CustomBinding<bool> clickSound(AppModel& model) {
  AppModel* m = &model;
  return {&m->document(),
          "Click Sounds",
          [m] { return cursorNow(*m).clickSound; },
          [m](const bool& b) { return b == cursorNow(*m).clickSound; },
          [](DemoProject& p, const bool& b) { p.cursor.clickSound = b; },
          {}};
}

CustomBinding<double> clickVolume(AppModel& model) {
  AppModel* m = &model;
  return {
      &m->document(),
      "Click Volume",
      [m] { return cursorNow(*m).clickSoundVolume; },
      CustomTests::within(CursorInspectorState::kTolerance, [m] { return cursorNow(*m).clickSoundVolume; }),
      [](DemoProject& p, const double& v) { p.cursor.clickSoundVolume = v; },
      {}};
}

std::vector<InspectorRows::Row> cursorRows(AppModel& model) {
  using namespace InspectorRows;
  namespace S = CursorInspectorState;
  return {
      Toggle{"Show cursor", std::nullopt,
             valueOf<bool>(FieldBindings::cursor(model.document(), &CursorSettings::isVisible))},
      menu("Style", S::styleOptions(),
           valueOf<CursorStyle>(FieldBindings::cursor(model.document(), &CursorSettings::style))),
      Slider{"Size", valueOf<double>(FieldBindings::cursor(model.document(), &CursorSettings::size)), 0.5,
             3.0, S::sizeText},
      Slider{std::string(S::kSmoothing), valueOf<double>(smoothing(model)), 0, 1, S::percentText},
      Slider{"Hide when idle",
             valueOf<double>(FieldBindings::cursor(model.document(), &CursorSettings::idleHideAfter)), 0, 10,
             S::idleText},
      Slider{"Motion blur",
             valueOf<double>(FieldBindings::cursor(model.document(), &CursorSettings::motionBlur)), 0, 1,
             S::motionBlurText},
      Toggle{"Loop the cursor", "End where it started, so a short clip loops cleanly",
             valueOf<bool>(FieldBindings::cursor(model.document(), &CursorSettings::loops))},
  };
}

std::vector<InspectorRows::Row> clickRows(AppModel& model) {
  using namespace InspectorRows;
  namespace S = CursorInspectorState;
  return {
      menu("Effect", S::effectOptions(),
           valueOf<ClickEffect>(FieldBindings::cursor(model.document(), &CursorSettings::clickEffect))),
      Slider{"Duration",
             valueOf<double>(FieldBindings::cursor(model.document(), &CursorSettings::clickDuration)), 0.15,
             1.5, S::durationText},
  };
}

std::vector<InspectorRows::Row> soundRows(AppModel& model) {
  using namespace InspectorRows;
  namespace S = CursorInspectorState;
  return {
      Toggle{std::string(S::kClickSounds), "A soft click with every click", valueOf<bool>(clickSound(model))},
      Slider{std::string(S::kVolume), valueOf<double>(clickVolume(model)), 0, 1, S::percentText},
  };
}

}  // namespace CursorEdits

}  // namespace vx
