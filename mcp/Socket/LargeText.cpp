#include "mcp/Socket/LargeText.h"

#include <sys/mman.h>

#include <cstdint>

namespace vx {

void reserveLargeText(std::string& text, std::size_t capacity) {
  constexpr std::size_t hugePage = std::size_t{2} << 20;
  if (capacity <= text.capacity()) return;
  text.reserve(capacity);
  if (text.capacity() < 2 * hugePage) return;
  // Only whole huge pages inside the buffer can be advised; the advice is a hint, so a system
  // without them changes nothing.
  const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
  const std::uintptr_t first = (begin + hugePage - 1) & ~std::uintptr_t{hugePage - 1};
  const std::uintptr_t last = (begin + text.capacity()) & ~std::uintptr_t{hugePage - 1};
  if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace vx
