#include "app/Inspectors/CursorInspectorState.h"

#include <fmt/printf.h>

#include "app/Model/EditorPreview.h"
#include "appmodel/AppModel.h"
#include "core/Director/CursorSmoother.h"
#include "core/Project/DemoProject.h"
#include "core/Util/Counted.h"

namespace vx {

namespace CursorInspectorState {

View make(const std::optional<DemoProject>& project) {
  View view;
  if (project) {
    view.cursor = project->cursor;
    view.clicks = project->metadata.clicks.size();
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
  const auto& project = model.project.get();
  return project ? project->cursor : CursorSettings{};
}
}  // namespace

CustomBinding<double> smoothing(AppModel& model) {
  AppModel* m = &model;
  return {m,
          "Cursor Smoothing",
          [m] { return cursorNow(*m).smoothing; },
          [m](const double& v) {
            const auto& project = m->project.get();
            const double current = project ? project->cursor.smoothing : v;
            return std::abs(v - current) <= CursorInspectorState::kTolerance;
          },
          [](DemoProject& p, const double& v) {
            p.cursor.smoothing = v;
            resmoothCursor(p);
          },
          {}};
}

CustomBinding<RGBAColor> clickColor(AppModel& model) {
  AppModel* m = &model;
  return {m,
          "Click Colour",
          [m] { return cursorNow(*m).clickColor; },
          {},
          [](DemoProject& p, const RGBAColor& c) { p.cursor.clickColor = c; },
          {}};
}

CustomBinding<bool> clickSound(AppModel& model, EditorPreview& preview) {
  AppModel* m = &model;
  EditorPreview* view = &preview;
  return {m,
          "Click Sounds",
          [m] { return cursorNow(*m).clickSound; },
          [m](const bool& b) { return b == cursorNow(*m).clickSound; },
          [](DemoProject& p, const bool& b) { p.cursor.clickSound = b; },
          [view](const bool&) { view->refreshAudio(); }};
}

CustomBinding<double> clickVolume(AppModel& model, EditorPreview& preview) {
  AppModel* m = &model;
  EditorPreview* view = &preview;
  return {
      m,
      "Click Volume",
      [m] { return cursorNow(*m).clickSoundVolume; },
      CustomTests::within(CursorInspectorState::kTolerance, [m] { return cursorNow(*m).clickSoundVolume; }),
      [](DemoProject& p, const double& v) { p.cursor.clickSoundVolume = v; },
      [view](const double&) { view->refreshAudio(); }};
}

}  // namespace CursorEdits

}  // namespace vx
