#pragma once
// Frames in flight: a fixed number of slots that frames pass through a fixed number of stages in
// order, one thread per stage (upload, composite, read-back). Frame n uses slot n mod slotCount(); a
// stage takes frame n once the stage before it has finished it, and the first stage once the last
// has finished frame n − slotCount(). So each stage sees the frames in order, a slot is never in two
// stages at once, and whatever a slot holds (textures, pixel buffers, fences) is made once and
// reused for every frame that passes through it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

class FrameRing {
 public:
  // Both at least 1.
  FrameRing(int slots, int stages);

  int slotCount() const { return slots_; }
  int stages() const { return static_cast<int>(finished_.size()); }

  // Blocks until `frame` may enter `stage`; the frame's slot, or none once the ring is stopped.
  std::optional<int> acquire(int stage, std::int64_t frame);
  // `stage` is done with `frame`, the frame it last acquired.
  void release(int stage, std::int64_t frame);
  // Wakes every stage that waits; acquire() answers none from now on.
  void stop();
  bool isStopped() const;

 private:
  bool mayEnter(int stage, std::int64_t frame) const;

  const int slots_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Frames each stage has finished (all of them before that number).
  std::vector<std::int64_t> finished_;
  bool stopped_ = false;
};

}  // namespace vx
