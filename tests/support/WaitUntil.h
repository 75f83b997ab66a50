#pragma once
// Polls a condition that another program or thread makes true, for tests that drive real
// processes and servers: true as soon as it holds, false once `patience` has passed without it.

#include <chrono>
#include <functional>
#include <thread>

namespace vx::testing {

inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds patience = std::chrono::seconds(90),
                      std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace vx::testing
