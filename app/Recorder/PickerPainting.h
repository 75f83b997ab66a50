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

// The dimming of what would not be recorded: the whole rectangle, with the hole (corners of 10)
// as a second sub-path that the even-odd fill leaves clear.
struct Cutout {
  std::optional<QRectF> hole;

  QPainterPath path(const QRectF& bounds) const;
  // Filled with dimColor().
  void paint(QPainter& painter, const QRectF& bounds) const;
};

// The instruction pill centred in the picker: the text verbatim, white on black at 60 %.
struct Hint {
  QString text;

  QRectF rect(const QRectF& bounds) const;
  void paint(QPainter& painter, const QRectF& bounds) const;
};

// What a change must repaint around a rectangle, grown by `margin`, and around a hint (none for
// none): the parts of a picker that differ from the plain dimming.
QRegion marksRegion(const std::optional<QRectF>& rect, double margin, const QRectF& bounds,
                    const std::optional<std::string>& hint);

}  // namespace vx::PickerPainting
