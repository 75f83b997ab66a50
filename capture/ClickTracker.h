#pragma once
// The rules that turn button presses and releases into double clicks and drags. It keeps the last
// press and the press still waiting for its release; one input thread uses it.

#include <optional>

#include "core/Util/UnitPoint2.h"

namespace vx {

class ClickTracker {
 public:
  // A second press counts as a double click only when sooner and nearer than these (strictly).
  static constexpr double doubleClickInterval = 0.4;
  static constexpr double doubleClickDistance = 0.02;
  // A press becomes a drag only when its release is farther and later than these (strictly).
  static constexpr double dragDistance = 0.01;
  static constexpr double dragMinimumDuration = 0.12;

  // A press at event time `t` and unit position `p`: whether it doubles the previous press. It then
  // becomes the previous press and the one a release may drag from.
  bool press(double t, UnitPoint2 p);
  // A release: the time of the press it dragged from, when it made that press a drag. The waiting
  // press is used up either way; without one, nothing.
  std::optional<double> release(double t, UnitPoint2 p);

 private:
  struct Press {
    double t = 0;
    UnitPoint2 position;
  };
  // The first press of a take can never double it.
  Press last_{-10.0, UnitPoint2::center()};
  std::optional<Press> pendingDrag_;
};

}  // namespace vx
