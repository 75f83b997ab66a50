#include "app/Inspectors/CanvasFormatState.h"

#include <algorithm>
#include <cmath>

#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasFormatState {

std::vector<ExportPreset> presets() {
  std::vector<ExportPreset> out;
  for (const auto& preset : ExportPreset::all())
    if (preset.container != ExportContainer::gif) out.push_back(preset);
  return out;
}

bool isLit(const std::optional<DemoProject>& project, const ExportPreset& preset) {
  return project && project->export_.presetID == preset.id;
}

ContentFit fit(const std::optional<DemoProject>& project) {
  return project ? project->export_.fit : ContentFit::fit;
}

std::vector<LabeledOption<ContentFit>> fitOptions() { return enumOptions<ContentFit>(); }

int columns(double width, double spacing) {
  if (!(width > kMinimumColumn)) return 1;
  return std::max(1, static_cast<int>(std::floor((width + spacing) / (kMinimumColumn + spacing))));
}

void applyPreset(DemoProject& p, const ExportPreset& preset) {
  const bool watermark = p.export_.includeWatermark;
  p.export_ = ExportSettings(preset, watermark);
  p.canvas = preset.size;
  if (preset.id == ExportPreset::splitVertical().id && !p.layout.isSplit())
    p.layout = CanvasLayout::defaultSplit();
}

void apply(OpenDocument& document, const ExportPreset& preset) {
  document.edit("Export Format", [&](DemoProject& p) { applyPreset(p, preset); });
}

void chooseFit(OpenDocument& document, ContentFit fit) {
  document.edit("Fit", [&](DemoProject& p) { p.export_.fit = fit; });
}

}  // namespace vx::CanvasFormatState
