#pragma once
// The small round delete button on a selected region: a press and release on it runs its action.

#include <functional>

#include "app/Preview/CanvasPiece.h"

namespace vx {

class DeleteBadge final : public CanvasPiece {
 public:
  static constexpr double kSide = 18;
  static constexpr double kSymbolPoints = 9;
  static constexpr double kLineWidth = 1.5;
  static constexpr const char* kSymbol = "xmark";
  static constexpr const char* kHelp = "Delete (or press Delete)";
  // Its top-left corner from the region's top-right corner.
  static constexpr double kOffsetX = -9;
  static constexpr double kOffsetY = -25;

  explicit DeleteBadge(PointF origin) : CanvasPiece(1e9), origin_(origin) {}

  PointF origin() const { return origin_; }
  void setOrigin(PointF origin) { origin_ = origin; }
  void setAction(std::function<void()> action) { action_ = std::move(action); }

  bool hits(PointF at) const override;
  void move(PointF) override {}
  void release(PointF at) override;

 private:
  PointF origin_;
  std::function<void()> action_;
};

}  // namespace vx
