#pragma once
// The preview view's redraw rule: while playing, every display refresh draws; while paused, a
// refresh draws only when the playhead or the controller's revision moved since the last draw.
// The memory is written before drawing, so a frame that fails is not retried until one of them
// moves again. A change of the proxy canvas forgets it, so the next refresh draws.

#include <cmath>
#include <cstdint>

namespace vx {

class GLPreviewViewCoordinator {
 public:
  // Whether this refresh must draw, given what the controller shows now; remembers it when so.
  bool shouldDraw(bool isPlaying, double time, std::int64_t revision) {
    if (!isPlaying && std::abs(time - lastDrawnTime_) < 1e-6 && revision == lastRevision_) return false;
    lastDrawnTime_ = time;
    lastRevision_ = revision;
    return true;
  }
  // The drawable's size changed.
  void forget() {
    lastDrawnTime_ = -1;
    lastRevision_ = -1;
  }
  double lastDrawnTime() const { return lastDrawnTime_; }
  std::int64_t lastRevision() const { return lastRevision_; }

 private:
  double lastDrawnTime_ = -1;
  std::int64_t lastRevision_ = -1;
};

}  // namespace vx
