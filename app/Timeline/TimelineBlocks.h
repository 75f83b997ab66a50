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

class QFontMetricsF;

namespace vx {

class ShapePictures;

QColor tintColor(LaneTint tint);
// A small item's rectangle in whole points, at least one wide.
QRect plainRect(const QRectF& rect);
// The part of `rect` to draw when `visible` is painted (all of it for an empty `visible`).
QRectF visiblePart(const QRectF& rect, const QRectF& visible);
// A rounded rectangle filled with antialiasing, its sides moved to the nearest device pixel:
// a side between pixels would cost a partial pixel on every line, and thousands of blocks must
// paint quickly. Through `pictures` when given.
void fillRoundedBlock(QPainter& painter, const QRectF& rect, double radius, const QColor& color,
                      ShapePictures* pictures = nullptr);

struct Block {
  static constexpr double kRadius = 4;
  static constexpr double kSelectedFill = 0.95;
  static constexpr double kFill = 0.65;
  static constexpr double kBorderWidth = 1;
  static constexpr double kLabelPoints = 9;
  static constexpr double kLabelPadding = 5;
  // Narrower blocks are drawn as plain bars; labels need at least this much room.
  static constexpr double kPlainBelow = 4;
  static constexpr double kLeastLabelWidth = 6;

  QColor color;
  std::optional<QString> label;
  bool isSelected = false;
  // Drawn in place of `label` where that does not fit whole; elided in its turn.
  std::optional<QString> shortLabel{};
  // Room kept at both ends before the label (the grips of a block's ends).
  double labelInset = 0;
  // Where this block stands for a run of overlapping blocks: how many of their fills and of their
  // borders lie on one another on average, so that its fill is as deep as they were.
  double depth = 1;
  double borderDepth = 0;

  // The label as it fits `width` in `metrics`: whole, else the short label, elided where needed.
  QString fittedLabel(const QFontMetricsF& metrics, double width) const;

  // The whole-point bar, in its fill, that the block at `rect` is drawn as where the part of it
  // shown (see paint) is narrower than kPlainBelow; none where the block is drawn with its shape.
  struct PlainBar {
    QRect rect;
    QColor color;
  };
  std::optional<PlainBar> plainBar(const QRectF& rect, const QRectF& visible = {}) const;

  // Draws the block at `rect`; of a block much longer than `visible` (the area being painted) only
  // the part near it is drawn, with the label still at the block's start. The shape goes through
  // `pictures` when given.
  void paint(QPainter& painter, const QRectF& rect, const QRectF& visible = {},
             ShapePictures* pictures = nullptr) const;
};

struct PlayheadLine {
  static constexpr double kWidth = 1.5;
  static constexpr double kKnob = 8;
  // The part of the content the playhead covers at x, with room for antialiasing.
  static QRect strip(double x, int height);
  // The knob sits `knobTop` points down, on the ruler wherever the lanes are scrolled.
  static void paint(QPainter& painter, double x, double height, double knobTop = 0);
};

}  // namespace vx
