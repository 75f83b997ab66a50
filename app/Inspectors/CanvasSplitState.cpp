#include "app/Inspectors/CanvasSplitState.h"

#include <fmt/printf.h>

#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasSplitState {

View make(const std::optional<DemoProject>& project) {
  View view;
  if (!project || !project->layout.isSplit()) return view;
  view.isSplit = true;
  view.arrangement = *project->layout.arrangement();
  view.cameraSize = project->layout.cameraFraction();
  view.showsNoCameraBanner = !project->cameraAsset;
  return view;
}

std::vector<LabeledOption<bool>> modeOptions() { return {{false, "Single"}, {true, "Split"}}; }
std::vector<LabeledOption<SplitArrangement>> arrangementOptions() { return enumOptions<SplitArrangement>(); }
std::string sizeText(double fraction) { return fmt::sprintf("%.0f%%", fraction * 100); }

void chooseSplit(OpenDocument& document, bool split) {
  document.edit("Layout", [&](DemoProject& p) {
    p.layout = split ? CanvasLayout::defaultSplit() : CanvasLayout::single();
  });
}

void chooseArrangement(OpenDocument& document, SplitArrangement arrangement) {
  const double size = make(document.project.get()).cameraSize;
  document.edit("Camera Pane", [&](DemoProject& p) { p.layout = CanvasLayout::split(arrangement, size); });
}

CustomBinding<double> cameraSize(OpenDocument& document) {
  OpenDocument* m = &document;
  return {m,
          "Camera Size",
          [m] { return make(m->project.get()).cameraSize; },
          {},
          [](DemoProject& p, const double& v) {
            // The slider shows only for a split; a layout made single meanwhile stays single.
            if (const auto arrangement = p.layout.arrangement())
              p.layout = CanvasLayout::split(*arrangement, v);
          },
          {}};
}

std::vector<InspectorRows::Row> splitRows(OpenDocument& document) {
  using namespace InspectorRows;
  OpenDocument* m = &document;
  const Value<SplitArrangement> arrangement{[m] { return make(m->project.get()).arrangement; },
                                            [m](const SplitArrangement& a) { chooseArrangement(*m, a); }};
  return {
      menu("Camera", arrangementOptions(), arrangement),
      Slider{"Camera size", valueOf<double>(cameraSize(document)), CanvasLayout::kMinimumCameraFraction,
             CanvasLayout::kMaximumCameraFraction, sizeText},
  };
}

}  // namespace vx::CanvasSplitState
