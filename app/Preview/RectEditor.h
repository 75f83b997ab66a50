#pragma once
// A rectangle moved by its frame and resized by eight handles. It knows nothing of the document:
// it reports each drag to its handler, computing every `changed` rectangle from the rectangle at
// the start of the drag and the whole translation, never from the rebuilt one.

#include <array>
#include <optional>

#include "app/Preview/CanvasPiece.h"
#include "core/Util/ResizeHandle.h"

namespace vx {

class RectEditor final : public CanvasPiece {
 public:
  static constexpr double kHandleSize = 10;
  static constexpr double kMinimumSide = 24;
  static constexpr double kCornerRadius = 3;
  static constexpr double kLineWidth = 1.5;
  static constexpr double kFillOpacity = 0.1;
  static constexpr std::array<ResizeHandle, 8> kHandles = {
      ResizeHandle::topLeft,     ResizeHandle::top,    ResizeHandle::topRight,   ResizeHandle::right,
      ResizeHandle::bottomRight, ResizeHandle::bottom, ResizeHandle::bottomLeft, ResizeHandle::left};

  RectEditor(RectF rect, bool keepsAspect, double handleSize = kHandleSize, double minimumSide = kMinimumSide);

  const RectF& rect() const { return rect_; }
  void setRect(RectF rect) { rect_ = rect; }
  bool keepsAspect() const { return keepsAspect_; }
  void setKeepsAspect(bool keeps) { keepsAspect_ = keeps; }
  double handleSize() const { return handleSize_; }

  // The point of `rect` a handle sits on.
  static PointF handlePoint(const RectF& rect, ResizeHandle handle);
  // What a press takes: a handle, or the frame when `handle` is none.
  struct Grab {
    std::optional<ResizeHandle> handle;
    bool operator==(const Grab&) const = default;
  };
  // What a press at `at` takes: a handle (the topmost, last in order), the frame, or nothing.
  static std::optional<Grab> part(const RectF& rect, PointF at, double handleSize);
  // The rectangle a drag of `handle` (none: the frame) by `translation` gives from `start`.
  static RectF changed(const RectF& start, std::optional<ResizeHandle> handle, SizeF translation, double minimumSide,
                       bool keepsAspect);

  bool hits(PointF at) const override;
  void press(PointF at) override;
  void move(PointF at) override;
  void release(PointF at) override;
  void takeOver(const CanvasPiece& other) override;

 private:
  RectF rect_;
  bool keepsAspect_;
  double handleSize_;
  double minimumSide_;
  std::optional<ResizeHandle> handle_;
};

}  // namespace vx
