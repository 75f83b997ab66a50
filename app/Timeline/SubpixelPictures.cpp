#include "app/Timeline/SubpixelPictures.h"

#include <QPainter>
#include <QTransform>
#include <cmath>

namespace vx {

namespace {

// A device coordinate as a whole pixel and the 64ths of one beyond it, rounded.
std::pair<int, int> phaseOf(double device, int phases) {
  double whole = std::floor(device);
  int phase = static_cast<int>(std::lround((device - whole) * phases));
  if (phase == phases) {
    whole += 1;
    phase = 0;
  }
  return {static_cast<int>(whole), phase};
}

}  // namespace

void SubpixelPictures::paint(QPainter& painter, const QPointF& anchor, const QRectF& bounds, const Look& look,
                             const std::function<void(QPainter&)>& draw) {
  const QTransform device = painter.deviceTransform();
  const double scale = device.m11();
  const bool exact = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale &&
                     painter.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!exact) return draw(painter);
  const QPointF at = device.map(anchor);
  const auto [column, phaseX] = phaseOf(at.x(), kPhases);
  const auto [row, phaseY] = phaseOf(at.y(), kPhases);
  // The bounds from the anchor, in device pixels, and the picture's first pixel on the device.
  const double fromLeft = (bounds.left() - anchor.x()) * scale;
  const double fromTop = (bounds.top() - anchor.y()) * scale;
  const int left = column + static_cast<int>(std::floor(fromLeft)) - kMargin;
  const int top = row + static_cast<int>(std::floor(fromTop)) - kMargin;
  const double opacity = painter.opacity();
  const Key key{look,
                bounds.width(),
                bounds.height(),
                bounds.left() - anchor.x(),
                bounds.top() - anchor.y(),
                phaseX,
                phaseY,
                opacity,
                scale};
  auto found = pictures_.find(key);
  if (found == pictures_.end()) {
    if (pictures_.size() >= kMostPictures) pictures_.clear();
    const double placeX = (1.0 * phaseX / kPhases) + fromLeft - std::floor(fromLeft);
    const double placeY = (1.0 * phaseY / kPhases) + fromTop - std::floor(fromTop);
    const QSize pixels(static_cast<int>(std::ceil(placeX + bounds.width() * scale)) + 2 * kMargin,
                       static_cast<int>(std::ceil(placeY + bounds.height() * scale)) + 2 * kMargin);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The shape as the painter would draw it, moved by less than a 64th of a device pixel to
      // the place its picture keeps (by nothing where the anchor is at that place already): a
      // whole shift and that rest, so that a whole shift alone leaves the rasteriser's sums as
      // they were.
      QPainter into(&image);
      into.setRenderHints(painter.renderHints());
      into.setOpacity(opacity);
      const double restX = (column + (1.0 * phaseX / kPhases)) - at.x();
      const double restY = (row + (1.0 * phaseY / kPhases)) - at.y();
      into.setTransform(device * QTransform::fromTranslate(-left + restX, -top + restY));
      draw(into);
    }
    found = pictures_.emplace(key, std::move(image)).first;
  }
  // The picture's pixels land on the device's own, one for one; only what differs is set and put
  // back, as a painter's save and restore would replay its clip.
  const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
  if (smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (opacity != 1) painter.setOpacity(1);
  const QImage& image = found->second;
  const QRectF target((left - device.dx()) / scale, (top - device.dy()) / scale, image.width() / scale,
                      image.height() / scale);
  painter.drawImage(target, image);
  if (opacity != 1) painter.setOpacity(opacity);
  if (smooth) painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

}  // namespace vx
