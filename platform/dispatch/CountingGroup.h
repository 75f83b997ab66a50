#pragma once
// Counts work in flight so that someone can wait, with a time limit, until all of it has ended.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vx {

class CountingGroup {
 public:
  void enter();
  void leave();
  // True when the count reached zero within `timeout`.
  bool waitFor(std::chrono::nanoseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable zero_;
  std::int64_t count_ = 0;
};

}  // namespace vx
