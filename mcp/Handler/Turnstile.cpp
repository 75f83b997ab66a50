#include "mcp/Handler/Turnstile.h"

#include <algorithm>

namespace vx {

bool Turnstile::enter(const KeepWaiting& keepWaiting) {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  waiting_.push_back(ticket);
  const auto myTurn = [&] { return !held_ && waiting_.front() == ticket; };
  while (!myTurn()) {
    if (!keepWaiting) {
      turn_.wait(lock, myTurn);
      break;
    }
    if (turn_.wait_for(lock, kCheckInterval, myTurn)) break;
    lock.unlock();
    const bool stays = keepWaiting();
    lock.lock();
    if (!stays) {
      waiting_.erase(std::ranges::find(waiting_, ticket));
      lock.unlock();
      // The one behind may be first now.
      turn_.notify_all();
      return false;
    }
  }
  waiting_.pop_front();
  held_ = true;
  return true;
}

void Turnstile::leave() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  turn_.notify_all();
}

std::size_t Turnstile::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace vx
