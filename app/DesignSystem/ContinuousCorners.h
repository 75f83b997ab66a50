#pragma once
// Rounded rectangles with continuous corners: each corner eases into its straight sides over a
// longer stretch than a quarter circle would, so the curvature has no sudden step.

#include <QPainterPath>
#include <QRectF>

namespace vx::ContinuousCorners {

// The outline of `rect` with corner `radius`; a radius past half the shorter side makes a
// capsule. An empty rectangle gives an empty path.
QPainterPath path(const QRectF& rect, double radius);

// The same shape as a border of `width` drawn inside the edge: the outline inset by half the
// width, with the radius shrunk to match, for stroking with a pen of that width.
QPainterPath borderPath(const QRectF& rect, double radius, double width);

}  // namespace vx::ContinuousCorners
