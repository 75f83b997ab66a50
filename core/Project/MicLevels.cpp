#include "core/Project/MicLevels.h"

#include <cmath>
#include <cstdint>

#include "core/Util/CheckedMath.h"

namespace vx::MicLevels {

std::vector<float> aligned(std::span<const float> levels, double offset, double bucket) {
  if (!(bucket > 0) || !std::isfinite(offset / bucket)) {
    return {levels.begin(), levels.end()};
  }
  const std::int64_t n = CheckedMath::roundToInt64(offset / bucket);
  if (n >= 0) {
    std::vector<float> shifted(static_cast<std::size_t>(n), 0.0f);
    shifted.insert(shifted.end(), levels.begin(), levels.end());
    return shifted;
  }
  const auto dropped = static_cast<std::uint64_t>(-(n + 1)) + 1;
  if (dropped >= levels.size()) return {};
  return {levels.begin() + static_cast<std::ptrdiff_t>(dropped), levels.end()};
}

}  // namespace vx::MicLevels
