#include "app/Agent/ProgressCoalescer.h"

#include <cmath>

namespace vx {

bool ProgressCoalescer::admit(double fraction, std::string_view message) {
  const double now = clock_.seconds();
  const long percent = std::isfinite(fraction) ? std::lround(std::floor(fraction * 100)) : 0;
  const bool first = !sentAt_;
  const bool newMessage = first || message != sentMessage_;
  const bool moved =
      !first && percent != sentPercent_ && now - *sentAt_ >= std::chrono::duration<double>(kInterval).count();
  if (!newMessage && !moved) return false;
  sentAt_ = now;
  sentPercent_ = percent;
  sentMessage_ = std::string(message);
  return true;
}

}  // namespace vx
