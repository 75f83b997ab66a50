#include "render/GPU/FrameRing.h"

#include <algorithm>

namespace vx {

namespace {

std::vector<int> oneLaneEach(int stages) {
  return std::vector<int>(static_cast<std::size_t>(std::max(stages, 1)), 1);
}

}  // namespace

FrameRing::FrameRing(int slots, int stages) : FrameRing(slots, oneLaneEach(stages)) {}

FrameRing::FrameRing(int slots, const std::vector<int>& lanesOfStages)
    : slots_(std::max(slots, 1)), lanes_(lanesOfStages.empty() ? std::vector<int>{1} : lanesOfStages) {
  for (int& lanes : lanes_) lanes = std::max(lanes, 1);
  finished_.assign(lanes_.size(), std::vector<std::int64_t>(static_cast<std::size_t>(slots_), 0));
}

int FrameRing::lanes(int stage) const {
  if (stage < 0 || stage >= stages()) return 1;
  return lanes_[static_cast<std::size_t>(stage)];
}

int FrameRing::laneOf(int stage, std::int64_t frame) const {
  return static_cast<int>(std::max<std::int64_t>(frame, 0) % lanes(stage));
}

bool FrameRing::hasFinished(int stage, std::int64_t frame) const {
  if (frame < 0) return true;
  return finished_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(frame % slots_)] >= frame + 1;
}

bool FrameRing::mayEnter(int stage, std::int64_t frame) const {
  if (stage == 0) return hasFinished(stages() - 1, frame - slots_);
  return hasFinished(stage - 1, frame);
}

std::optional<int> FrameRing::acquire(int stage, std::int64_t frame) {
  if (stage < 0 || stage >= stages() || frame < 0) return std::nullopt;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || mayEnter(stage, frame); });
  if (stopped_) return std::nullopt;
  return static_cast<int>(frame % slots_);
}

void FrameRing::release(int stage, std::int64_t frame) {
  if (stage < 0 || stage >= stages() || frame < 0) return;
  {
    std::lock_guard lock(mutex_);
    auto& finished = finished_[static_cast<std::size_t>(stage)][static_cast<std::size_t>(frame % slots_)];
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
