#pragma once
// A drop shadow under a rounded rectangle, blurred once and kept: the picture a drop-shadow effect
// makes, drawn for any width by stretching its middle column, with no offscreen render on a paint.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace vx {

struct ShadowLook {
  QColor color;
  int blurRadius = 0;
  QPoint offset;
  double cornerRadius = 0;
  // How opaque the shape casting the shadow is.
  double shapeOpacity = 1;
};

class ShadowPatch {
 public:
  explicit ShadowPatch(ShadowLook look) : look_(std::move(look)) {}

  // Draws the shadow cast by a shape at `shape`, in the painter's coordinates.
  void paint(QPainter& painter, const QRect& shape);

 private:
  // The shadow of a shape of `size`, placed at the shape's corner less `margin()`.
  QImage render(const QSize& size, double pixelRatio) const;
  QPoint margin() const;
  int patchWidth() const;

  ShadowLook look_;
  // The kept pictures: one for a shape wide enough to stretch, one for the last narrower shape.
  QImage patch_;
  QImage narrow_;
  QSize narrowShape_;
};

}  // namespace vx
