#pragma once
// The canvas inspector's first two panels, "Aspect ratio" and "Quality": which tile and chip are
// lit, the coverage note and the size caption, and the two picks, each setting the canvas and the
// export size together in one edit.

#include <optional>
#include <string>
#include <vector>

#include "core/Project/CanvasAspect.h"
#include "core/Project/CanvasQuality.h"
#include "core/Util/Size2.h"

namespace vx {

class OpenDocument;
struct DemoProject;

namespace CanvasShapeState {

// A recording covering less of the canvas than this gets the note.
inline constexpr double kCoverageForNote = 0.45;
// Without a project every size the panels read is this.
inline constexpr Size2 kFallbackSize{1920, 1080};

struct View {
  Size2 exportSize = kFallbackSize;
  std::optional<std::string> coverageNote;
  std::vector<CanvasQuality> qualities;
  std::optional<CanvasQuality> quality;
  std::optional<std::string> sizeCaption;
  bool operator==(const View&) const = default;
};

View make(const std::optional<DemoProject>& project);
// "The recording fills 30% of this shape. …" below 0.45, the percentage truncated.
std::optional<std::string> coverageNote(double coverage);
// "1920 × 1080", followed by " · recorded at 3840 × 2160" when the export is shorter, or by
// " · scaled up from the 604 × 394 recording" when it asks for more than the recording holds.
std::string sizeCaption(Size2 exportSize, Size2 sourceSize);

void pickAspect(OpenDocument& document, const CanvasAspect& aspect);
void pickQuality(OpenDocument& document, CanvasQuality quality);

}  // namespace CanvasShapeState

}  // namespace vx
