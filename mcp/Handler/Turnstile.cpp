#include "mcp/Handler/Turnstile.h"

namespace vx {

void Turnstile::enter() {
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = nextTicket_++;
  turn_.wait(lock, [&] { return serving_ == ticket; });
  held_ = true;
}

void Turnstile::leave() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
    ++serving_;
  }
  turn_.notify_all();
}

std::size_t Turnstile::waiting() const {
  std::lock_guard lock(mutex_);
  const std::uint64_t present = nextTicket_ - serving_;
  // A ticket being served but not yet awake still counts as waiting.
  return static_cast<std::size_t>(held_ ? present - 1 : present);
}

}  // namespace vx
