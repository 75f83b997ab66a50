#include "app/Inspectors/CanvasScreenState.h"

#include <fmt/printf.h>

#include "app/Inspectors/FieldBinding.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasScreenState {

namespace {
ScreenStyle screenNow(const OpenDocument& document) {
  const auto& project = document.project.get();
  return project ? project->screen : ScreenStyle{};
}
}  // namespace

View make(const std::optional<DemoProject>& project) {
  View view;
  view.screen = project ? project->screen : ScreenStyle{};
  const DeviceFrame frame = view.screen.frame;
  view.showsInset = frame == DeviceFrame::none;
  view.showsInsetColour = view.showsInset && view.screen.inset > kInsetShown;
  view.showsFinish = isDevice(frame);
  view.showsTintWell = view.showsFinish && view.screen.frameTint.has_value();
  view.finish = finishIndex(view.screen.frameTint);
  return view;
}

std::string percentText(double fraction) { return fmt::sprintf("%.0f%%", fraction * 100); }
std::string finePercentText(double fraction) { return fmt::sprintf("%.1f%%", fraction * 100); }
std::string insetText(double inset) { return inset < kInsetShown ? "Off" : finePercentText(inset); }

std::vector<LabeledOption<DeviceFrame>> frameOptions() { return enumOptions<DeviceFrame>(); }

std::vector<LabeledOption<int>> finishOptions() {
  std::vector<LabeledOption<int>> out;
  const auto& finishes = deviceFrameFinishes();
  for (std::size_t i = 0; i < finishes.size(); ++i) out.push_back({static_cast<int>(i), finishes[i].name});
  out.push_back({kCustomFinish, "Custom"});
  return out;
}

int finishIndex(const std::optional<RGBAColor>& tint) {
  if (!tint) return 0;
  const auto& finishes = deviceFrameFinishes();
  for (std::size_t i = 0; i < finishes.size(); ++i)
    if (finishes[i].color && *finishes[i].color == *tint) return static_cast<int>(i);
  return kCustomFinish;
}

CustomBinding<int> finish(OpenDocument& document) {
  OpenDocument* m = &document;
  return {m,
          "Finish",
          [m] { return finishIndex(screenNow(*m).frameTint); },
          {},
          {},
          [m](const int& index) {
            const auto tint = FieldBindings::screen(*m, &ScreenStyle::frameTint);
            const auto& finishes = deviceFrameFinishes();
            if (index == kCustomFinish) {
              tint.set(screenNow(*m).frameTint.value_or(kCustomGrey));
            } else if (index >= 0 && static_cast<std::size_t>(index) < finishes.size()) {
              tint.set(finishes[static_cast<std::size_t>(index)].color);
            }
          }};
}

CustomBinding<RGBAColor> frameTint(OpenDocument& document) {
  OpenDocument* m = &document;
  return {m,
          "Frame Tint",
          [m] { return screenNow(*m).frameTint.value_or(kNoTintGrey); },
          {},
          {},
          [m](const RGBAColor& c) { FieldBindings::screen(*m, &ScreenStyle::frameTint).set(c); }};
}

CustomBinding<RGBAColor> insetColour(OpenDocument& document) {
  OpenDocument* m = &document;
  return {m,
          "Inset Colour",
          [m] { return screenNow(*m).insetColor; },
          {},
          {},
          [m](const RGBAColor& c) { FieldBindings::screen(*m, &ScreenStyle::insetColor).set(c); }};
}

namespace {

template <class T>
InspectorRows::Value<T> screenField(OpenDocument& document, T ScreenStyle::*field) {
  return InspectorRows::valueOf<T>(FieldBindings::screen(document, field));
}

}  // namespace

std::vector<InspectorRows::Row> styleRows(OpenDocument& document) {
  using namespace InspectorRows;
  return {
      Slider{"Padding", screenField(document, &ScreenStyle::padding), 0, kMostPadding, percentText},
      Slider{"Corners", screenField(document, &ScreenStyle::cornerRadius), 0, kRoundestCorners,
             finePercentText},
      Slider{"Shadow", screenField(document, &ScreenStyle::shadowOpacity), 0, 1, percentText},
      Slider{"Shadow size", screenField(document, &ScreenStyle::shadowRadius), 0, kLargestShadow,
             finePercentText},
      menu("Frame", frameOptions(), screenField(document, &ScreenStyle::frame)),
  };
}

std::vector<InspectorRows::Row> insetRows(OpenDocument& document) {
  return {InspectorRows::Slider{std::string(kInset), screenField(document, &ScreenStyle::inset), 0,
                                kWidestInset, insetText}};
}

}  // namespace vx::CanvasScreenState
