#pragma once
// Paints the timeline's content from its lane model: the ruler, the label column, every lane item
// and the playhead, each only where it meets the exposed rectangle, so that the cost follows what
// is on screen rather than the length of the recording.

#include <QRect>

#include "app/Timeline/LaneModel.h"

class QPainter;

namespace vx {

class SubpixelPictures;

namespace TimelinePainter {

// The camera lane's pin and direct buttons, in content points, with the label column at
// `labelLeft`.
QRectF pinButton(const LaneRow& row, double labelLeft = 0);
QRectF directButton(const LaneRow& row, double labelLeft = 0);

// The height of the band the ruler covers at the top of the view, lanes scrolled under it hidden.
double rulerBandHeight(const LaneModel& lanes);

// The label column is drawn at content x `labelLeft` and the ruler `rulerShift` points down, over the
// lanes, so that both stay in view while they scroll. A shape across the edge of `exposed` is drawn
// whole: the painter is bounded to it (by a paint event's region, or a clip). `kept` holds the
// pictures of shapes drawn alike between device pixels from one paint to the next (without it,
// they last for this paint).
void paint(QPainter& painter, const LaneModel& lanes, const TimelineDrags& drags, const QRect& exposed,
           double playheadX, double labelLeft = 0, double rulerShift = 0, SubpixelPictures* kept = nullptr);

}  // namespace TimelinePainter

}  // namespace vx
