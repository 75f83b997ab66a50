#include "app/Preview/GLPreviewView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/Preview/PreviewController.h"
#include "app/Preview/PreviewPaneLayout.h"

namespace vx {

GLPreviewView::GLPreviewView(PreviewController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  display_.setTimerType(Qt::PreciseTimer);
  display_.setInterval(1000 / kFramesPerSecond);
  connect(&display_, &QTimer::timeout, this, &GLPreviewView::refresh);
  subscriptions_.push_back(controller_.observePreviewCanvas([this](Size2) { coordinator_.forget(); }));
  // A picture drawn again alike (after an edit that changed nothing at the playhead) is not
  // painted again: under the rounded preview, the stage and all above it would repaint too.
  subscriptions_.push_back(controller_.observeImage([this](std::uint64_t serial) {
    const std::uint64_t changes = controller_.pictureChanges();
    if (serial != 0 && changes == paintedChanges_) return;
    paintedChanges_ = changes;
    update();
  }));
}

void GLPreviewView::refresh() {
  if (!coordinator_.shouldDraw(controller_.isPlaying(), controller_.time(), controller_.revision())) return;
  ++draws_;
  controller_.draw();
}

void GLPreviewView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  update();
}

void GLPreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (cornerRadius_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
  }
  const double* c = PreviewController::kClearColour;
  painter.fillRect(rect(), QColor::fromRgbF(static_cast<float>(c[0]), static_cast<float>(c[1]),
                                            static_cast<float>(c[2])));
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  controller_.withNewestImage([&](const PixelBuffer& picture) {
    // BGRA bytes are Qt's 32-bit RGB on a little-endian machine.
    const QImage image(picture.bytes.data(), picture.width, picture.height, picture.bytesPerRow,
                       QImage::Format_RGB32);
    const RectF at = PreviewPaneLayout::pictureRect(width(), height(), {picture.width, picture.height});
    painter.drawImage(QRectF(at.x, at.y, at.width, at.height), image);
  });
}

void GLPreviewView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  display_.start();
}

void GLPreviewView::hideEvent(QHideEvent* event) {
  display_.stop();
  QWidget::hideEvent(event);
}

}  // namespace vx
