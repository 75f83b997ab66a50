#pragma once
// The dashed outline of a region that is not selected, with its label: a click selects it, a drag
// of 2 points or more moves it. The pointer over it brightens the border and the label.

#include <functional>

#include "app/Preview/CanvasPiece.h"

namespace vx {

class OverlayRegionOutline final : public CanvasPiece {
 public:
  static constexpr double kDragDistance = 2;
  static constexpr double kCornerRadius = 3;
  static constexpr double kLineWidth = 1.5;
  static constexpr double kDashOn = 5;
  static constexpr double kDashOff = 4;
  static constexpr double kBorderOpacity = 0.6;
  static constexpr double kBorderOpacityHovered = 0.95;
  static constexpr double kFillOpacity = 0.001;
  static constexpr double kFillOpacityHovered = 0.08;
  static constexpr double kLabelOpacity = 0.7;
  static constexpr double kLabelOpacityHovered = 1;
  static constexpr const char* kHelp = "Click to select · drag to move";

  explicit OverlayRegionOutline(RectF rect) : CanvasPiece(kDragDistance), rect_(rect) {}

  const RectF& rect() const { return rect_; }
  void setRect(RectF rect) { rect_ = rect; }
  bool isHovering() const { return hovering_; }
  void setHovering(bool hovering) { hovering_ = hovering; }
  void setOnSelect(std::function<void()> onSelect) { onSelect_ = std::move(onSelect); }

  bool hits(PointF at) const override;
  void move(PointF at) override;
  void release(PointF at) override;

 private:
  RectF rect_;
  bool hovering_ = false;
  std::function<void()> onSelect_;
};

}  // namespace vx
