#pragma once
// Qt's global positions (device-independent pixels, origin at the root window's top-left, y
// downward) in the recorder's global space (Coordinates.h), by the primary screen's corner and
// height as Qt knows them. Main thread.

#include <QPointF>
#include <QRectF>

#include "core/Util/RectF.h"

namespace vx::QtCoordinates {

// The primary screen's height in points; 0 without screens.
double primaryHeight();

RectF globalFromQt(const QRectF& rect);
QRectF qtFromGlobal(const RectF& rect);
PointF globalFromQt(QPointF point);
QPointF qtFromGlobal(PointF point);

// The pointer in global points.
PointF pointerLocation();

}  // namespace vx::QtCoordinates
