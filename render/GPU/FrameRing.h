#pragma once
// Frames in flight: a fixed number of slots that frames pass through a fixed number of stages in
// order (upload, composite, read-back). Frame n uses slot n mod slotCount(). A stage runs on one
// thread or on several ("lanes"): frame n of a stage goes to its lane n mod lanes(stage), and each
// lane takes its frames in order. A stage takes frame n once the stage before it has finished n,
// and the first stage once the last has finished frame n − slotCount(); within a stage of many
// lanes frames may finish out of order, so a single-lane stage after it still sees them in order
// but waits for each. A slot is never in two stages at once, and whatever it holds (textures,
// pixel buffers, fences) is made once and reused for every frame that passes through it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

class FrameRing {
 public:
  // Both at least 1; every stage has one lane.
  FrameRing(int slots, int stages);
  // One stage for each entry, with that many lanes (at least 1). With fewer slots than the lanes
  // of a stage, the lanes beyond the slots wait and only as many draw at once.
  FrameRing(int slots, const std::vector<int>& lanesOfStages);

  int slotCount() const { return slots_; }
  int stages() const { return static_cast<int>(lanes_.size()); }
  int lanes(int stage) const;
  // The lane of `stage` that frame `frame` goes to.
  int laneOf(int stage, std::int64_t frame) const;

  // Blocks until `frame` may enter `stage`; the frame's slot, or none once the ring is stopped.
  std::optional<int> acquire(int stage, std::int64_t frame);
  // `stage` is done with `frame`, a frame it acquired.
  void release(int stage, std::int64_t frame);
  // Wakes every stage that waits; acquire() answers none from now on.
  void stop();
  bool isStopped() const;

 private:
  bool hasFinished(int stage, std::int64_t frame) const;
  bool mayEnter(int stage, std::int64_t frame) const;

  const int slots_;
  std::vector<int> lanes_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // For each stage and slot, one past the last frame the stage finished in that slot (0: none).
  // Frames in flight at once lie within slotCount() of each other, so each slot's entry tells
  // whether a frame of it has finished.
  std::vector<std::vector<std::int64_t>> finished_;
  bool stopped_ = false;
};

}  // namespace vx
