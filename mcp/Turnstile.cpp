#include "mcp/Turnstile.h"

#include <algorithm>

namespace vx {

Turnstile::Ticket Turnstile::join() {
  std::lock_guard lock(mutex_);
  const Ticket ticket = nextTicket_++;
  waiting_.push_back(ticket);
  return ticket;
}

bool Turnstile::enter(Ticket ticket, const KeepWaiting& keepWaiting) {
  std::unique_lock lock(mutex_);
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

void Turnstile::leaveLine(Ticket ticket) {
  {
    std::lock_guard lock(mutex_);
    if (const auto found = std::ranges::find(waiting_, ticket); found != waiting_.end())
      waiting_.erase(found);
  }
  turn_.notify_all();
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
