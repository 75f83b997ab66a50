#include "app/Preview/RectEditor.h"

#include <cmath>

#include "core/Util/GeometryMath.h"

namespace vx {

RectEditor::RectEditor(RectF rect, bool keepsAspect, double handleSize, double minimumSide)
    : CanvasPiece(1), rect_(rect), keepsAspect_(keepsAspect), handleSize_(handleSize), minimumSide_(minimumSide) {}

PointF RectEditor::handlePoint(const RectF& r, ResizeHandle handle) {
  const double minX = r.minX(), minY = r.minY(), maxX = r.maxX(), maxY = r.maxY();
  const double midX = minX + 0.5 * std::abs(r.width), midY = minY + 0.5 * std::abs(r.height);
  switch (handle) {
    case ResizeHandle::topLeft: return {minX, minY};
    case ResizeHandle::top: return {midX, minY};
    case ResizeHandle::topRight: return {maxX, minY};
    case ResizeHandle::right: return {maxX, midY};
    case ResizeHandle::bottomRight: return {maxX, maxY};
    case ResizeHandle::bottom: return {midX, maxY};
    case ResizeHandle::bottomLeft: return {minX, maxY};
    case ResizeHandle::left: return {minX, midY};
  }
  return {minX, minY};
}

std::optional<RectEditor::Grab> RectEditor::part(const RectF& r, PointF at, double handleSize) {
  for (auto it = kHandles.rbegin(); it != kHandles.rend(); ++it) {
    const PointF p = handlePoint(r, *it);
    if (std::hypot(at.x - p.x, at.y - p.y) <= handleSize / 2) return Grab{*it};
  }
  if (at.x >= r.minX() && at.x <= r.maxX() && at.y >= r.minY() && at.y <= r.maxY())
    return Grab{};
  return std::nullopt;
}

RectF RectEditor::changed(const RectF& start, std::optional<ResizeHandle> handle, SizeF translation,
                          double minimumSide, bool keepsAspect) {
  if (!handle) return DragTracker::offset(start, translation);
  return GeometryMath::resize(start, *handle, translation, minimumSide, keepsAspect);
}

bool RectEditor::hits(PointF at) const { return part(rect_, at, handleSize_).has_value(); }

void RectEditor::press(PointF at) {
  const auto grab = part(rect_, at, handleSize_);
  handle_ = grab ? grab->handle : std::nullopt;
  tracker_.press(at);
}

void RectEditor::move(PointF at) {
  const auto handle = handle_;
  const double minimumSide = minimumSide_;
  const bool keepsAspect = keepsAspect_;
  report(tracker_.move(at, rect_, [&](const RectF& start, SizeF translation) {
    return changed(start, handle, translation, minimumSide, keepsAspect);
  }));
}

void RectEditor::release(PointF) {
  if (auto ended = tracker_.release(rect_)) report({*ended});
}

void RectEditor::takeOver(const CanvasPiece& other) {
  CanvasPiece::takeOver(other);
  // A drag carried over from an outline moves the whole rectangle.
  if (const auto* editor = dynamic_cast<const RectEditor*>(&other))
    handle_ = editor->handle_;
  else
    handle_.reset();
}

}  // namespace vx
