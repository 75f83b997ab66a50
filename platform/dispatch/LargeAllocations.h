#pragma once
// How the process hands large buffers back to the system.

#include <cstddef>

namespace vx::LargeAllocations {

// Allocations of this size and more are mapped on their own and unmapped when freed.
inline constexpr std::size_t kMappedBytes = std::size_t{1} << 20;

// Fixes the allocator's mapping threshold at kMappedBytes, for the rest of the process. glibc
// otherwise raises it to the largest buffer freed so far, after which screen-frame and encoder
// buffers come from the heap, whose freed middle stays resident: a long recording then grows by the
// frames it has passed through (over a gigabyte in a quarter of an hour at 1080p). Called once, at
// the start of main(), before threads run.
void mapEachLargeBuffer();

}  // namespace vx::LargeAllocations
