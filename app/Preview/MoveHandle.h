#pragma once
// A point dragged by a small round handle: the loupe's centre, a text overlay's position.

#include "app/Preview/CanvasPiece.h"

namespace vx {

class MoveHandle final : public CanvasPiece {
 public:
  static constexpr double kSide = 16;
  static constexpr double kFillOpacity = 0.9;
  static constexpr double kLineWidth = 1.5;

  explicit MoveHandle(PointF center) : CanvasPiece(1), center_(center) {}

  PointF center() const { return center_; }
  void setCenter(PointF center) { center_ = center; }

  bool hits(PointF at) const override;
  void move(PointF at) override;
  void release(PointF at) override;

 private:
  RectF geometry() const { return {center_.x, center_.y, 0, 0}; }
  PointF center_;
};

}  // namespace vx
