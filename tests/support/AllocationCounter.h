#pragma once
// Counts the allocations made on the calling thread, for the tests that hold code to allocating
// nothing per frame. Without the sanitizers the global operator new is replaced; under the address
// sanitizer, whose allocator serves operator new itself, its allocation hook counts instead (it
// also sees malloc, which the code under test does not call). Include from exactly one file of a
// test executable.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "tests/support/AllocationCount.h"

#if defined(__SANITIZE_ADDRESS__)

extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t) {
  ++vx::test::allocationsOnThisThread;
}

#else

namespace vx::test {
inline void* countedAllocation(std::size_t size) {
  ++allocationsOnThisThread;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace vx::test

// Not inlined: where a file compiled with this one allocates or frees memory, the compiler would
// otherwise see malloc() and operator delete, or operator new and free(), paired, and warn of a
// mismatch that is none.
[[gnu::noinline]] void* operator new(std::size_t size) { return vx::test::countedAllocation(size); }
[[gnu::noinline]] void* operator new[](std::size_t size) { return vx::test::countedAllocation(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#endif
