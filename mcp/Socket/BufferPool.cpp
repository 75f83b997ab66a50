#include "mcp/Socket/BufferPool.h"

#include <algorithm>
#include <utility>

namespace vx {
namespace {

bool smallerRoom(const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); }

}  // namespace

std::string BufferPool::take() {
  const std::lock_guard hold(lock_);
  if (spare_.empty()) return {};
  const auto largest = std::max_element(spare_.begin(), spare_.end(), smallerRoom);
  std::string buffer = std::move(*largest);
  spare_.erase(largest);
  return buffer;
}

void BufferPool::give(std::string used) {
  used.clear();
  const std::lock_guard hold(lock_);
  if (spare_.size() < keep_) {
    spare_.push_back(std::move(used));
    return;
  }
  const auto smallest = std::min_element(spare_.begin(), spare_.end(), smallerRoom);
  if (smallest != spare_.end() && smallest->capacity() < used.capacity()) *smallest = std::move(used);
}

}  // namespace vx
