#pragma once
// The document a fresh recording starts as, before its media tracks and Auto Polish: the canvas
// from the recorder's aspect lock, the application's default looks, and export settings from the
// preset that matches the canvas.

#include <optional>
#include <string>

#include "capture/CaptureResult.h"
#include "core/Project/DemoMode.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ExportPreset.h"
#include "core/Util/AspectLock.h"
#include "core/Util/Date.h"
#include "core/Util/Size2.h"

namespace vx::NewRecordingDocument {

// Pixels of a canvas's short edge when no preset gives the size.
inline constexpr std::int64_t kShortEdge = 1080;

struct Canvas {
  Size2 size;
  // The export preset matching the aspect lock; none for a free one.
  std::optional<ExportPreset> preset;
  bool operator==(const Canvas&) const = default;
};

// The preset's size when one matches `lock`; else 1080 high and twice the rounded half of 1080 ×
// the ratio wide (a vertical canvas is 608 wide); a free lock follows the recording's own shape.
Canvas canvas(AspectLock lock, Size2 captureSize);

// The new document for a recording whose screen movie is the asset `screenAsset`: a new id, the
// given name, both dates `now`, the recording's size, duration and metadata, the canvas, and every
// look at the defaults of a new recording; export from the canvas's preset (YouTube 1080p without
// one), sized to the canvas, its preset id dropped when that size is not the preset's.
DemoProject make(const CaptureResult& result, DemoMode mode, const Canvas& canvas, std::string name,
                 const std::string& screenAsset, Date now);

}  // namespace vx::NewRecordingDocument
