#pragma once
// The number of allocations made on the calling thread so far. It counts only in a program one of
// whose files includes tests/support/AllocationCounter.h, which installs the counting.

#include <cstdint>

namespace vx::test {
inline thread_local std::uint64_t allocationsOnThisThread = 0;
}  // namespace vx::test
