#include "app/Timeline/ShapePictures.h"

#include <QPainter>
#include <cmath>

namespace vx {

void ShapePictures::paint(QPainter& painter, const QRectF& rect, const Look& look,
                          const std::function<void(QPainter&, const QRectF&)>& draw) {
  const QTransform device = painter.deviceTransform();
  const double scale = device.m11();
  const double left = (rect.left() * scale) + device.dx();
  const double top = (rect.top() * scale) + device.dy();
  const bool exact = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
                     left == std::round(left) && rect.width() * scale <= kWidest &&
                     painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!exact) return draw(painter, rect);
  const double rowOffset = top - std::floor(top);
  const double opacity = painter.opacity();
  const Picture* found = nullptr;
  for (const Picture& picture : pictures_) {
    if (picture.look == look && picture.size == rect.size() && picture.rowOffset == rowOffset &&
        picture.opacity == opacity && picture.scale == scale) {
      found = &picture;
      break;
    }
  }
  if (!found) {
    if (pictures_.size() >= kMostLooks) return draw(painter, rect);
    Picture picture{look, rect.size(), rowOffset, opacity, scale, {}};
    const QSize pixels(static_cast<int>(std::ceil(rect.width() * scale)) + 2 * kMargin,
                       static_cast<int>(std::ceil(rowOffset + rect.height() * scale)) + 2 * kMargin);
    picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    {
      // Drawn as the painter would draw it, at the same place within a device pixel: blending the
      // picture over the lane afterwards gives what the shapes blended one by one would.
      QPainter into(&picture.image);
      into.setRenderHints(painter.renderHints());
      into.setOpacity(opacity);
      into.translate(kMargin, kMargin);
      into.scale(scale, scale);
      const QRectF at(0, rowOffset / scale, rect.width(), rect.height());
      draw(into, at);
    }
    pictures_.push_back(std::move(picture));
    found = &pictures_.back();
  }
  // The picture's pixels land on the device's own, one for one. Only what differs is set and put
  // back: a painter's save and restore cost more than the copy of a small picture.
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  if (smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (opacity != 1) painter.setOpacity(1);
  const QImage& image = found->image;
  const QRectF target(rect.left() - kMargin / scale,
                      (std::floor(top) - device.dy()) / scale - kMargin / scale, image.width() / scale,
                      image.height() / scale);
  painter.drawImage(target, image);
  if (opacity != 1) painter.setOpacity(opacity);
  if (smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

}  // namespace vx
