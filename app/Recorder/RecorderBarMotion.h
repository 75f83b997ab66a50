#pragma once
// How the recorder bar moves from one row to the next on its spring (response 0.2 s, damping
// fraction 0.85): a part that stays slides to its new place, a new part fades in where it will
// stand, a part that leaves fades out where it stood, the background's width follows, and the
// recording look (red pulsing dot, "Pause") blends into the paused one. Every value moves from
// what is shown at the moment of the change, so a part leaving while still coming fades back out
// from where it got to, and one coming back while still leaving returns from there. Time is
// given in seconds by the caller.

#include <optional>
#include <vector>

#include "app/Recorder/RecorderBarRow.h"

namespace vx {

// One value on the bar's spring.
struct BarSpringValue {
  double from = 0;
  double to = 0;
  double start = 0;

  double at(double now) const;
  // Heads for `target` from the value at `now`; a target equal to the present one changes nothing.
  void aim(double target, double now);
  void jump(double value);
  bool isMoving(double now) const;
};

// A part as drawn at one moment.
struct BarPartFrame {
  BarPart part;
  // The left edge, from the bar's horizontal centre.
  double x = 0;
  double width = 0;
  // 0…1.
  double opacity = 1;
  // On its way out: drawn, but no longer the bar's.
  bool going = false;
  bool operator==(const BarPartFrame&) const = default;
};

class RecorderBarMotion {
 public:
  // Heads for `row` and the recording or paused look; without a look (a row that has none) the
  // look stays where it is, so that a recording row fading out keeps it. Animated, it moves from
  // what is shown at `now`; otherwise (the bar is hidden) it is there at once. The first row is
  // always taken at once.
  void moveTo(const BarRow& row, std::optional<bool> paused, double now, bool animated);

  // The parts drawn at `now`, those of the row in its order, then those still fading out.
  std::vector<BarPartFrame> frames(double now) const;
  // The background's content width at `now`.
  double width(double now) const;
  // 0 for the recording look, 1 for the paused one.
  double pausedLook(double now) const;
  const BarRow& target() const { return target_; }
  bool isMoving(double now) const;
  // Forgets the parts that have finished fading out.
  void settle(double now);

 private:
  struct Track {
    BarPart part;
    double width = 0;
    BarSpringValue x;
    BarSpringValue opacity;
    bool going = false;
  };

  std::vector<Track> tracks_;
  BarSpringValue width_;
  BarSpringValue paused_;
  BarRow target_;
  bool started_ = false;
};

}  // namespace vx
