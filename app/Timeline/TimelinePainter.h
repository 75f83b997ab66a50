#pragma once
// Paints the timeline's content from its lane model: the ruler, the label column, every lane item
// and the playhead, each only where it meets the exposed rectangle, so that the cost follows what
// is on screen rather than the length of the recording.

#include <QRect>

#include "app/Timeline/LaneModel.h"

class QPainter;

namespace vx {

namespace TimelinePainter {

// The camera lane's pin and direct buttons, in content points.
QRectF pinButton(const LaneRow& row);
QRectF directButton(const LaneRow& row);

void paint(QPainter& painter, const LaneModel& lanes, const TimelineDrags& drags, const QRect& exposed,
           double playheadX);

}  // namespace TimelinePainter

}  // namespace vx
