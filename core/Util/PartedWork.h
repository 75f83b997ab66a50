#pragma once
// Work over a long run of independent items, split into consecutive parts that run at once: the
// first on the calling thread, each other on a thread of its own that is joined before returning.

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace vx::PartedWork {

// The most parts one run is split into.
inline constexpr std::size_t kMostParts = 4;

// How many parts `count` items make with at least `leastPerPart` items in each: no more than the
// processors this thread may run on, nor kMostParts, and at least one.
std::size_t partsFor(std::size_t count, std::size_t leastPerPart);

// Runs `work(part, begin, end)` for each of `parts` consecutive parts of [0, count).
template <class Work>
void run(std::size_t count, std::size_t parts, Work&& work) {
  parts = std::clamp<std::size_t>(parts, 1, std::max<std::size_t>(count, 1));
  const auto bound = [&](std::size_t part) { return count / parts * part + std::min(part, count % parts); };
  std::vector<std::jthread> others;
  others.reserve(parts - 1);
  for (std::size_t part = 1; part < parts; ++part) {
    others.emplace_back([&work, &bound, part] { work(part, bound(part), bound(part + 1)); });
  }
  work(std::size_t{0}, bound(0), bound(1));
}

}  // namespace vx::PartedWork
