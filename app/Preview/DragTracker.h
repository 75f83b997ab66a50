#pragma once
// The drag protocol of the canvas pieces as a state machine: a press, then travel past the
// piece's minimum distance begins a drag (reporting the geometry before it with `began`, then at
// once the first `changed`); every later move reports `changed` with the start geometry moved by
// the whole translation; the release reports `ended` with the geometry the caller last gave. A
// press released before travelling that far is a click and reports nothing.

#include <functional>
#include <optional>
#include <vector>

#include "app/Preview/DragPhase.h"
#include "core/Util/RectF.h"

namespace vx {

class DragTracker {
 public:
  // A point is carried as a rectangle of no size at it.
  using Geometry = RectF;
  struct Report {
    DragPhase phase = DragPhase::began;
    Geometry geometry;
    bool operator==(const Report&) const = default;
  };
  // The `changed` geometry from the start geometry and the translation since the press.
  using Change = std::function<Geometry(const Geometry& start, SizeF translation)>;

  explicit DragTracker(double minimumDistance = 1) : minimumDistance_(minimumDistance) {}

  void press(PointF at);
  std::vector<Report> move(PointF at, const Geometry& current, const Change& change);
  // `ended` when a drag ran; nothing for a click or without a press.
  std::optional<Report> release(const Geometry& current);
  // Whether the last release ended a press that never travelled far enough.
  bool releasedAsClick() const { return releasedAsClick_; }
  bool isPressed() const { return pressedAt_.has_value(); }
  bool isDragging() const { return dragStart_.has_value(); }
  // Forgets the press and the drag, reporting nothing (the piece went away).
  void cancel();

  // Carries a press or drag under way over to another piece showing the same item.
  void takeOver(const DragTracker& other);

  // A translation moves a rectangle by its offset.
  static Geometry offset(const Geometry& start, SizeF translation) {
    return {start.x + translation.width, start.y + translation.height, start.width, start.height};
  }

 private:
  double minimumDistance_;
  std::optional<PointF> pressedAt_;
  std::optional<Geometry> dragStart_;
  bool releasedAsClick_ = false;
};

}  // namespace vx
