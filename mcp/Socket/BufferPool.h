#pragma once
// Large line buffers kept between uses. Filling memory that was touched before runs many times
// faster than filling fresh memory, whose every page the system must first fault in, so a buffer
// that carried one screenshot-sized line is kept for the next.

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace vx {

class BufferPool {
 public:
  // Keeps at most `keep` buffers while none is in use.
  explicit BufferPool(std::size_t keep) : keep_(keep) {}
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  // An empty string with the room of the largest buffer kept (which leaves the pool), or a new one.
  std::string take();
  // Keeps `used`, emptied, for a later take; when `keep` are kept already, the smallest of them and
  // `used` is freed. Both are safe from any thread.
  void give(std::string used);

 private:
  const std::size_t keep_;
  std::mutex lock_;
  std::vector<std::string> spare_;
};

}  // namespace vx
