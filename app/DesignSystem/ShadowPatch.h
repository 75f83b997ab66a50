#pragma once
// A drop shadow under a rounded rectangle, blurred once and kept: the picture a drop-shadow effect
// makes, drawn for any width by stretching its middle column, with no offscreen render on a paint.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <future>
#include <optional>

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
  // Blurs the kept picture for shapes of `height` at `pixelRatio` on a thread of its own, for the
  // first paint that asks for that picture: a window's first paint then only draws it.
  void prepare(int height, double pixelRatio);
  // After `prepare`: the whole shadow of a shape `width` wide, its middle stretched as a paint
  // stretches it, drawn on a thread too; a paint at that size draws it in one piece, the same pixels.
  void prepareWidth(int width);

 private:
  // The shadow of a shape of `size`, placed at the shape's corner less `margin()`.
  QImage render(const QSize& size, double pixelRatio) const;
  QPoint margin() const;
  // The prepared picture when it is the one for `height` and `pixelRatio`; it is taken either way.
  std::optional<QImage> takePrepared(int height, double pixelRatio);
  int patchWidth() const;
  // The kept picture drawn for a shape `width` wide whose shadow starts at `origin`: both halves as
  // they are, the middle column stretched between them.
  void drawStretched(QPainter& painter, const QPoint& origin, const QImage& patch, int width) const;

  ShadowLook look_;
  // The kept pictures: one for a shape wide enough to stretch, one for the last narrower shape.
  QImage patch_;
  std::shared_future<QImage> prepared_;
  int preparedHeight_ = 0;
  double preparedRatio_ = 0;
  // The whole shadow for one shape's size, drawn ahead from the prepared picture.
  std::future<QImage> preparedWhole_;
  int preparedWidth_ = 0;
  QImage whole_;
  QSize wholeShape_;
  QImage narrow_;
  QSize narrowShape_;
};

}  // namespace vx
