#include "mcp/TurnHolder.h"

#include <fmt/format.h>

namespace vx {

void TurnHolder::take(std::string_view tool) {
  std::lock_guard lock(mutex_);
  tool_ = tool;
  message_.clear();
}

void TurnHolder::clear() { take({}); }

void TurnHolder::reported(std::string_view message) {
  std::lock_guard lock(mutex_);
  message_ = message;
}

std::string TurnHolder::waitingMessage(std::int64_t seconds) const {
  std::lock_guard lock(mutex_);
  // Between two holders the turn is on its way to the oldest waiter.
  const std::string ahead = tool_.empty() ? std::string("an earlier call") : tool_;
  const std::string howFar = message_.empty() ? std::string() : " (" + message_ + ")";
  return fmt::format("Waiting for {} to finish first{}; {} s so far.", ahead, howFar, seconds);
}

}  // namespace vx
