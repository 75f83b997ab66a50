#pragma once
// The canvas inspector's "Format" panel: the export presets offered as tiles (every one but the
// GIF), which is lit, applying one, and the fit of the picture in the export frame.

#include <optional>
#include <string>
#include <vector>

#include "app/Model/LabeledOption.h"
#include "core/Project/ExportPreset.h"
#include "core/Util/ContentFit.h"

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasFormatState {

inline constexpr const char* kHint =
    "One recording, every aspect ratio. Switching re-frames everything automatically.";
// The tiles' columns are at least this wide.
inline constexpr double kMinimumColumn = 96;

std::vector<ExportPreset> presets();
bool isLit(const std::optional<DemoProject>& project, const ExportPreset& preset);
ContentFit fit(const std::optional<DemoProject>& project);
std::vector<LabeledOption<ContentFit>> fitOptions();
// How many columns of at least `kMinimumColumn` fit in `width` with `spacing` between them.
int columns(double width, double spacing);

// The export becomes the preset's (keeping the watermark choice), the canvas its size, and the
// vertical split preset splits a single layout.
void applyPreset(DemoProject& project, const ExportPreset& preset);
void apply(OpenDocument& document, const ExportPreset& preset);
void chooseFit(OpenDocument& document, ContentFit fit);

}  // namespace CanvasFormatState

}  // namespace vx
