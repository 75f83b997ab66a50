#include "app/Inspectors/WallpaperThumb.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"
#include "app/Inspectors/ThumbnailPool.h"

namespace vx {

WallpaperThumb::WallpaperThumb(std::filesystem::path url, ThumbnailPool& pool, QWidget* parent)
    : QWidget(parent), url_(std::move(url)), pool_(&pool) {
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  load();
}

void WallpaperThumb::setUrl(std::filesystem::path url) {
  if (url == url_) return;
  url_ = std::move(url);
  image_ = QImage();
  update();
  load();
}

void WallpaperThumb::setApplied(bool applied) {
  if (applied == applied_) return;
  applied_ = applied;
  update();
}

void WallpaperThumb::load() {
  loadToken_ = std::make_shared<const int>(0);
  std::weak_ptr<const int> token = loadToken_;
  pool_->request(url_, token, [this, token](std::optional<PixelBuffer> thumbnail) {
    // The pool checked the token just before; the view lives on the main thread with it.
    if (token.expired() || !thumbnail || !thumbnail->isValid()) return;
    QImage picture(thumbnail->bytes.data(), thumbnail->width, thumbnail->height, thumbnail->bytesPerRow,
                   QImage::Format_ARGB32_Premultiplied);
    image_ = picture.copy();
    update();
  });
}

void WallpaperThumb::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF bounds = QRectF(rect());
  painter.save();
  painter.setClipPath(ContinuousCorners::path(bounds, kRadius));
  if (image_.isNull()) {
    painter.fillRect(bounds, Theme::surfaceRaised);
  } else {
    // Fills the tile with the picture's shape kept; what overflows is clipped.
    const QSizeF size = QSizeF(image_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter.drawImage(target, image_);
  }
  painter.restore();
  if (applied_) {
    paintInnerBorder(painter, bounds, kRadius, 2, Theme::accent);
  } else {
    paintInnerBorder(painter, bounds, kRadius, 1, Theme::stroke);
  }
}

void WallpaperThumb::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_)
    clicked_();
}

}  // namespace vx
