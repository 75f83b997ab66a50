#pragma once
// One draggable piece of the canvas overlay, as the overlay widget forwards the pointer to it:
// it tells whether a point hits it, and turns press, moves and release into drag reports for its
// handler. Geometry is in the overlay's view points (origin at the picture's top-left, y down).

#include <functional>

#include "app/Preview/DragTracker.h"

namespace vx {

class CanvasPiece {
 public:
  // The drag reports; a point travels as a rectangle of no size at it.
  using Handler = std::function<void(DragPhase, const RectF&)>;

  virtual ~CanvasPiece() = default;
  virtual bool hits(PointF at) const = 0;
  virtual void press(PointF at) { tracker_.press(at); }
  virtual void move(PointF at) = 0;
  virtual void release(PointF at) = 0;

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  const DragTracker& tracker() const { return tracker_; }
  // A drag under way is carried over from the piece this one replaces.
  virtual void takeOver(const CanvasPiece& other) { tracker_.takeOver(other.tracker_); }
  // The piece goes away: a drag under way is ended, so that its bracket closes.
  void abandon(const RectF& current) {
    if (tracker_.isDragging() && handler_) handler_(DragPhase::ended, current);
    tracker_.cancel();
  }

 protected:
  explicit CanvasPiece(double minimumDistance) : tracker_(minimumDistance) {}
  void report(const std::vector<DragTracker::Report>& reports) {
    for (const auto& r : reports)
      if (handler_) handler_(r.phase, r.geometry);
  }

  DragTracker tracker_;
  Handler handler_;
};

}  // namespace vx
