#include "render/GPU/ProgramClaims.h"

#include <algorithm>

namespace vx {

ProgramClaims::Claim* ProgramClaims::find(const std::string& program) {
  const auto found = std::ranges::find(claims_, program, &Claim::program);
  return found == claims_.end() ? nullptr : &*found;
}

ProgramClaims::Helper& ProgramClaims::helper(const void* who) {
  const auto found = std::ranges::find(helpers_, who, &Helper::who);
  if (found != helpers_.end()) return *found;
  return helpers_.emplace_back(Helper{who, 0, helpers_.size() + 1, {}});
}

bool ProgramClaims::runs(const std::string& program, Role role, const void* who) {
  std::unique_lock lock(mutex_);
  const Claim* claim = find(program);
  if (role == Role::helps) {
    Helper& seat = helper(who);
    // A program's dispatches one after another meet it once.
    if (seat.last != program) {
      seat.last = program;
      ++seat.met;
    }
    if (!claim && seat.met <= seat.leaves) return false;
  }
  if (!claim) {
    claims_.push_back({program, who, false});
    return true;
  }
  if (claim->who == who) return true;
  if (role == Role::helps) return false;
  // Found in the driver's cache once the helper has compiled it.
  changed_.wait(lock, [&] { return find(program)->compiled; });
  return true;
}

void ProgramClaims::compiled(const std::string& program) {
  {
    std::lock_guard lock(mutex_);
    if (Claim* claim = find(program)) claim->compiled = true;
  }
  changed_.notify_all();
}

void ProgramClaims::leave(const void* who) {
  {
    std::lock_guard lock(mutex_);
    for (Claim& claim : claims_) {
      if (claim.who == who) claim.compiled = true;
    }
  }
  changed_.notify_all();
}

std::size_t ProgramClaims::taken() const {
  std::lock_guard lock(mutex_);
  return claims_.size();
}

}  // namespace vx
