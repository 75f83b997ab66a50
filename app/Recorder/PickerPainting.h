#pragma once
// What the pickers draw alike: the dimming of what would not be recorded, with a hole for what
// would, and the centred instruction pill.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <optional>
#include <string>

class QPainter;

namespace vx::PickerPainting {

// Black at 38 %.
QColor dimColor();
inline constexpr double kHoleRadius = 10;

// The whole rectangle with the hole as a second sub-path, for the even-odd fill.
QPainterPath cutout(const QRectF& bounds, const std::optional<QRectF>& hole);
void paintDimming(QPainter& painter, const QRectF& bounds, const std::optional<QRectF>& hole);

// The pill's rectangle centred in `bounds`, and the pill itself.
QRectF hintRect(const QRectF& bounds, const QString& text);
void paintHint(QPainter& painter, const QRectF& bounds, const QString& text);

// What a change must repaint around a rectangle, grown by `margin`, and around a hint (none for
// none): the parts of a picker that differ from the plain dimming.
QRegion marksRegion(const std::optional<QRectF>& rect, double margin, const QRectF& bounds,
                    const std::optional<std::string>& hint);

}  // namespace vx::PickerPainting
