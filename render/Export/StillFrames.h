#pragma once
// The size of a still frame (Exporter::still): the export size, evened, scaled down so that its
// longer side is at most `maxWidth` and never up, each side then cut to a whole even number.
// 1920 × 1080 at 640 gives 640 × 360, 1080 × 1920 gives 360 × 640, 1000 × 750 at 333 gives 332 × 248.
// A side is never below 2 pixels.

#include "core/Util/Size2.h"

namespace vx::StillFrames {

Size2 size(Size2 exportSize, int maxWidth);

}  // namespace vx::StillFrames
