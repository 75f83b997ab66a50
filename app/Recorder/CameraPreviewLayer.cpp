#include "app/Recorder/CameraPreviewLayer.h"

#include <QImage>
#include <QPainter>

#include "app/DesignSystem/Theme.h"
#include "app/Recorder/CameraPreview.h"

namespace vx {

bool CameraPreviewLayer::refresh(QSize pixels) {
  preview.setPictureSize(pixels.width(), pixels.height());
  auto picture = preview.picture();
  if (picture == shown_) return false;
  shown_ = std::move(picture);
  return true;
}

void CameraPreviewLayer::paint(QPainter& painter, const QRectF& bounds) {
  painter.fillRect(bounds, Theme::canvas);
  // The newest picture, also when the view is drawn between two looks.
  shown_ = preview.picture();
  if (!shown_ || !shown_->isValid()) return;
  const QImage image(shown_->bytes.data(), shown_->width, shown_->height, shown_->bytesPerRow,
                     QImage::Format_ARGB32_Premultiplied);
  painter.drawImage(bounds, image);
}

}  // namespace vx
