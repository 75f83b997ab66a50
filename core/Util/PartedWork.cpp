#include "core/Util/PartedWork.h"

#include <sched.h>

namespace vx::PartedWork {

std::size_t partsFor(std::size_t count, std::size_t leastPerPart) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  const std::size_t byCount = count / std::max<std::size_t>(leastPerPart, 1);
  return std::clamp<std::size_t>(std::min({byCount, kMostParts, static_cast<std::size_t>(processors)}), 1,
                                 kMostParts);
}

}  // namespace vx::PartedWork
