#include "app/Recorder/WindowPatch.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <memory>

namespace vx {

ScreenPatch windowPatch(QWidget& window) {
  // Straight alpha in blue, green, red, alpha bytes, as the screen's pictures are laid out.
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  PixelBuffer pixels = PixelBuffer::make(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(pixels.bytes.data() + static_cast<std::ptrdiff_t>(y) * pixels.bytesPerRow,
                image.constScanLine(y), static_cast<std::size_t>(pixels.width) * 4);
  const qreal ratio = window.devicePixelRatioF();
  const QPoint place = window.geometry().topLeft();
  return {static_cast<int>(std::lround(place.x() * ratio)), static_cast<int>(std::lround(place.y() * ratio)),
          std::make_shared<const PixelBuffer>(std::move(pixels))};
}

}  // namespace vx
