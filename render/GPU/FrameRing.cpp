#include "render/GPU/FrameRing.h"

#include <algorithm>

namespace vx {

FrameRing::FrameRing(int slots, int stages)
    : slots_(std::max(slots, 1)), finished_(static_cast<std::size_t>(std::max(stages, 1)), 0) {}

bool FrameRing::mayEnter(int stage, std::int64_t frame) const {
  if (stage == 0) return finished_.back() >= frame - slots_ + 1;
  return finished_[static_cast<std::size_t>(stage - 1)] >= frame + 1;
}

std::optional<int> FrameRing::acquire(int stage, std::int64_t frame) {
  if (stage < 0 || stage >= stages() || frame < 0) return std::nullopt;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || mayEnter(stage, frame); });
  if (stopped_) return std::nullopt;
  return static_cast<int>(frame % slots_);
}

void FrameRing::release(int stage, std::int64_t frame) {
  if (stage < 0 || stage >= stages()) return;
  {
    std::lock_guard lock(mutex_);
    auto& finished = finished_[static_cast<std::size_t>(stage)];
    finished = std::max(finished, frame + 1);
  }
  changed_.notify_all();
}

void FrameRing::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool FrameRing::isStopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace vx
