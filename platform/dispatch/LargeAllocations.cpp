#include "platform/dispatch/LargeAllocations.h"

#include <malloc.h>

namespace vx::LargeAllocations {

void mapEachLargeBuffer() {
  // A fixed threshold also ends the dynamic raising; the trim threshold stays at its default.
  (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBytes));
}

}  // namespace vx::LargeAllocations
