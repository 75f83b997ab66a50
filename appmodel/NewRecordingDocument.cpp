#include "appmodel/NewRecordingDocument.h"

#include <cmath>

#include "core/Project/BackgroundPreset.h"
#include "core/Project/CanvasAspect.h"

namespace vx::NewRecordingDocument {

Canvas canvas(AspectLock lock, Size2 captureSize) {
  if (auto preset = ExportPreset::matching(lock)) return {preset->size, std::move(preset)};
  if (const auto shape = ratio(lock)) {
    const double halfWidth = static_cast<double>(kShortEdge) * *shape / 2;
    return {{2 * static_cast<std::int64_t>(std::round(halfWidth)), kShortEdge}, std::nullopt};
  }
  return {CanvasAspect::original().size(captureSize, kShortEdge), std::nullopt};
}

DemoProject make(const CaptureResult& result, DemoMode mode, const Canvas& canvas, std::string name,
                 const std::string& screenAsset, Date now) {
  const ExportPreset& preset = canvas.preset ? *canvas.preset : ExportPreset::youtube1080();
  ExportSettings exportSettings(preset, false);
  exportSettings.size = canvas.size;
  if (preset.size != canvas.size) exportSettings.presetID.reset();

  // The looks are the records' own defaults, which are those of a new recording; the background is
  // the seventh preset's.
  return DemoProject(UUID::random(), std::move(name), now, now, mode, result.captureSize, canvas.size,
                     Timeline(screenAsset, result.duration), {{screenAsset, result.duration}},
                     result.metadata, CanvasLayout::single(), std::nullopt, std::nullopt,
                     BackgroundPreset::all()[6].style, ScreenStyle{}, CursorSettings{}, CameraSettings{},
                     std::nullopt, {}, {}, {}, {}, std::nullopt, std::move(exportSettings));
}

}  // namespace vx::NewRecordingDocument
