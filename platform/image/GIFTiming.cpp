#include "platform/image/GIFTiming.h"

#include <algorithm>
#include <cmath>

namespace vx::GIFTiming {

namespace {
// Centiseconds from the start to the start of `frame`.
std::int64_t startOf(std::int64_t frame, double fps) {
  return std::llround(100.0 * static_cast<double>(frame) / fps);
}
}  // namespace

std::int64_t cappedFPS(std::int64_t fps) { return std::min(fps, kMaxFPS); }

int delay(std::int64_t frame, double fps) {
  if (!(fps > 0) || frame < 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(startOf(frame + 1, fps) - startOf(frame, fps), 0, 65535));
}

}  // namespace vx::GIFTiming
