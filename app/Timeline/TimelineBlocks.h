#pragma once
// The pieces every lane is drawn with: a lane colour as a theme colour, the `Block` that draws a
// lane item, and the `PlayheadLine` with the strip it covers.

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QString>
#include <optional>

#include "app/Timeline/LaneModel.h"

class QPainter;

namespace vx {

QColor tintColor(LaneTint tint);

struct Block {
  static constexpr double kRadius = 4;
  static constexpr double kSelectedFill = 0.95;
  static constexpr double kFill = 0.65;
  static constexpr double kLabelPoints = 9;
  static constexpr double kLabelPadding = 5;

  QColor color;
  std::optional<QString> label;
  bool isSelected = false;
  // Room kept at both ends before the label (the grips of a block's ends).
  double labelInset = 0;

  void paint(QPainter& painter, const QRectF& rect) const;
};

struct PlayheadLine {
  static constexpr double kWidth = 1.5;
  static constexpr double kKnob = 8;
  // The part of the content the playhead covers at x, with room for antialiasing.
  static QRect strip(double x, int height);
  static void paint(QPainter& painter, double x, double height);
};

}  // namespace vx
