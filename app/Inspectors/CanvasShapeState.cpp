#include "app/Inspectors/CanvasShapeState.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "app/Model/ScaledSizeText.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/DemoProject.h"

namespace vx::CanvasShapeState {

View make(const std::optional<DemoProject>& project) {
  View view;
  const Size2 source = project ? project->sourceSize : kFallbackSize;
  view.exportSize = project ? project->export_.size : kFallbackSize;
  view.qualities = CanvasQuality::available(source);
  view.quality = CanvasQuality::matching(view.exportSize);
  // The project's own quality is offered also above what the recording holds, so that the chip of
  // the size it has is lit; the caption says that it is scaled up.
  if (view.quality && std::ranges::find(view.qualities, *view.quality) == view.qualities.end()) {
    const auto after = std::ranges::find_if(
        view.qualities, [&](CanvasQuality q) { return q.shortEdge() > view.quality->shortEdge(); });
    view.qualities.insert(after, *view.quality);
  }
  if (project) {
    view.coverageNote = coverageNote(project->contentCoverage());
    view.sizeCaption = sizeCaption(view.exportSize, source);
  }
  return view;
}

std::optional<std::string> coverageNote(double coverage) {
  if (!(coverage < kCoverageForNote)) return std::nullopt;
  const auto percent = static_cast<long long>(std::trunc(std::max(coverage, 0.0) * 100));
  return fmt::format("The recording fills {}% of this shape. Add a background or zoom in to fill it.",
                     percent);
}

std::string sizeCaption(Size2 exportSize, Size2 sourceSize) {
  std::string caption = fmt::format("{} \u00d7 {}", exportSize.width, exportSize.height);
  if (ScaledSizeText::scalesUp(exportSize, sourceSize)) return caption + ScaledSizeText::scaledUpNote(sourceSize);
  if (exportSize.height < sourceSize.height) {
    caption += fmt::format(" \u00b7 recorded at {} \u00d7 {}", sourceSize.width, sourceSize.height);
  }
  return caption;
}

void pickAspect(OpenDocument& document, const CanvasAspect& aspect) {
  document.edit("Aspect Ratio", [&](DemoProject& p) { p.setCanvasAspect(aspect); });
}

void pickQuality(OpenDocument& document, CanvasQuality quality) {
  document.edit("Quality", [&](DemoProject& p) { p.setCanvasQuality(quality); });
}

}  // namespace vx::CanvasShapeState
