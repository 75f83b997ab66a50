#include "core/Util/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace vx {

void adviseHugePages(const void* data, std::size_t bytes) {
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (bytes < 2 * hugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + hugePage - 1) & ~std::uintptr_t{hugePage - 1};
  const std::uintptr_t last = (begin + bytes) & ~std::uintptr_t{hugePage - 1};
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void reserveLargeText(std::string& text, std::size_t capacity) {
  if (capacity <= text.capacity()) return;
  text.reserve(capacity);
  adviseHugePages(text.data(), text.capacity());
}

}  // namespace vx
