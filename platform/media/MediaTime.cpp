#include "platform/media/MediaTime.h"

#include <cmath>
#include <limits>

namespace vx {

MediaTime MediaTime::fromSeconds(double seconds, std::int32_t timescale) {
  if (timescale <= 0 || !std::isfinite(seconds)) return invalid();
  const double ticks = std::round(seconds * timescale);
  if (std::fabs(ticks) >= 9.2e18) return invalid();
  return make(static_cast<std::int64_t>(ticks), timescale);
}

double MediaTime::seconds() const {
  if (!isValid()) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(value) / timescale;
}

MediaTime MediaTime::converted(std::int32_t to) const {
  if (!isValid() || to <= 0) return invalid();
  const __int128 scaled = static_cast<__int128>(value) * to;
  const __int128 half = timescale / 2;
  const __int128 rounded = (scaled >= 0 ? scaled + half : scaled - half) / timescale;
  if (rounded > std::numeric_limits<std::int64_t>::max() ||
      rounded < std::numeric_limits<std::int64_t>::min()) {
    return invalid();
  }
  return make(static_cast<std::int64_t>(rounded), to);
}

std::weak_ordering MediaTime::operator<=>(const MediaTime& other) const {
  const bool a = isValid(), b = other.isValid();
  if (!a || !b)
    return a == b ? std::weak_ordering::equivalent
                  : (a ? std::weak_ordering::less : std::weak_ordering::greater);
  const __int128 left = static_cast<__int128>(value) * other.timescale;
  const __int128 right = static_cast<__int128>(other.value) * timescale;
  if (left < right) return std::weak_ordering::less;
  if (left > right) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

}  // namespace vx
