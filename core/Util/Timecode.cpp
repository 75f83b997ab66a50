#include "core/Util/Timecode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/Util/CheckedMath.h"

namespace vx::Timecode {

namespace {
// Puts a time a floating-point hair below a boundary (1.15 s read as 1.1499…) on that boundary.
constexpr double kEpsilon = 0.000001;
}  // namespace

std::string format(double seconds, bool showFrames, int fps, bool hundredths) {
  if (!std::isfinite(seconds) || seconds < 0) return "0:00";
  // Times beyond 2^63 s saturate; no recording comes near that.
  const std::int64_t s = CheckedMath::clampToInt64(seconds);
  const std::int64_t m = (s % 3600) / 60;
  const std::int64_t c = s % 60;
  std::string label =
      s < 3600 ? fmt::format("{}:{:02d}", m, c) : fmt::format("{}:{:02d}:{:02d}", s / 3600, m, c);

  const double fraction = seconds - static_cast<double>(s);
  if (hundredths) {
    // At most 99, so a time just below a whole second never shows 100.
    const std::int64_t f =
        std::min<std::int64_t>(99, CheckedMath::clampToInt64(std::floor(fraction * 100 + kEpsilon)));
    fmt::format_to(std::back_inserter(label), ".{:02d}", f);
  } else if (showFrames) {
    // Truncated: the frame that holds the time, never the nearest one.
    const std::int64_t f = CheckedMath::clampToInt64(fraction * fps);
    fmt::format_to(std::back_inserter(label), ".{:02d}", f);
  }
  return label;
}

double stepped(double seconds, int frames, int fps, double duration) {
  const double rate = fps < 2 ? 1 : fps;
  const double current = std::floor(seconds * rate + kEpsilon);
  const double target = current + frames;
  // The last frame that starts before the end: 10 s at 30 fps ends on frame 299.
  const double last = std::floor(std::max(0.0, duration) * rate - kEpsilon);
  const double frame = target < last ? target : last;
  return (frame > 0 ? frame : 0) / rate;
}

}  // namespace vx::Timecode
