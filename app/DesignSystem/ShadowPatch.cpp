#include "app/DesignSystem/ShadowPatch.h"

#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"

// Qt's own blur, the one its drop-shadow effect runs: exported by Qt Widgets, though not in a
// public header, so the kept shadow matches the effect's pixel for pixel.
Q_WIDGETS_EXPORT void qt_blurImage(QPainter* p, QImage& blurImage, qreal radius, bool quality, bool alphaOnly,
                                   int transposed = 0);

namespace vx {

namespace {
// A corner's curve reaches this many radii along each side.
constexpr double kCornerReach = 1.28;
// The blur's tail is spent within this many radii: a column farther from every corner than that
// casts the same shadow as its neighbours.
constexpr int kBlurReach = 2;
}  // namespace

QPoint ShadowPatch::margin() const {
  // The space the effect pads its picture with: the blur about the offset shape.
  return {look_.blurRadius - look_.offset.x(), look_.blurRadius - look_.offset.y()};
}

int ShadowPatch::patchWidth() const {
  const int corner = static_cast<int>(std::ceil(look_.cornerRadius * kCornerReach));
  return 2 * (corner + kBlurReach * look_.blurRadius) + 1;
}

QImage ShadowPatch::render(const QSize& size, double pixelRatio) const {
  const int blur = look_.blurRadius;
  // The offset stays within the blur, so the padding is the blur on every side of the offset shape.
  const QSize whole = size + QSize(2 * blur, 2 * blur);
  QImage shape(whole * pixelRatio, QImage::Format_ARGB32_Premultiplied);
  shape.setDevicePixelRatio(pixelRatio);
  shape.fill(Qt::transparent);
  {
    QPainter painter(&shape);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF corner = margin() + look_.offset;
    painter.fillPath(ContinuousCorners::path(QRectF(corner, QSizeF(size)), look_.cornerRadius),
                     QColor(0, 0, 0, static_cast<int>(std::lround(look_.shapeOpacity * 255))));
  }
  QImage blurred(shape.size(), QImage::Format_ARGB32_Premultiplied);
  blurred.setDevicePixelRatio(pixelRatio);
  blurred.fill(Qt::transparent);
  {
    QPainter painter(&blurred);
    qt_blurImage(&painter, shape, blur * pixelRatio, false, true);
  }
  QPainter painter(&blurred);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRect(QPoint(), whole), look_.color);
  return blurred;
}

void ShadowPatch::prepare(int height, double pixelRatio) {
  if (height <= 0) return;
  preparedHeight_ = height;
  preparedRatio_ = pixelRatio;
  // A copy of the look renders it: this patch may be painted meanwhile.
  prepared_ = std::async(std::launch::async, [look = look_, size = QSize(patchWidth(), height), pixelRatio] {
    return ShadowPatch(look).render(size, pixelRatio);
  });
}

void ShadowPatch::prepareWidth(int width) {
  // At a fractional ratio the pieces' edges fall within pixels, which one picture would not repeat.
  if (!prepared_.valid() || width < patchWidth() || preparedRatio_ != std::round(preparedRatio_)) return;
  preparedWidth_ = width;
  preparedWhole_ =
      std::async(std::launch::async, [look = look_, patch = prepared_, width, ratio = preparedRatio_] {
        const ShadowPatch shadow(look);
        const QImage& kept = patch.get();
        // A paint over a clear picture leaves each pixel as the kept picture has it, so that drawn over
        // anything it blends as the pieces would.
        QImage whole(
            QSize(width + 2 * look.blurRadius, static_cast<int>(std::lround(kept.height() / ratio))) * ratio,
            QImage::Format_ARGB32_Premultiplied);
        whole.setDevicePixelRatio(ratio);
        whole.fill(Qt::transparent);
        QPainter painter(&whole);
        shadow.drawStretched(painter, QPoint(), kept, width);
        return whole;
      });
}

std::optional<QImage> ShadowPatch::takePrepared(int height, double pixelRatio) {
  if (!prepared_.valid()) return std::nullopt;
  QImage prepared = prepared_.get();
  prepared_ = {};
  if (preparedHeight_ != height || preparedRatio_ != pixelRatio) return std::nullopt;
  return prepared;
}

void ShadowPatch::paint(QPainter& painter, const QRect& shape) {
  if (shape.isEmpty()) return;
  const double pixelRatio = painter.device()->devicePixelRatioF();
  const QPoint origin = shape.topLeft() - margin();
  const int wide = patchWidth();
  if (shape.width() < wide) {
    if (narrowShape_ != shape.size() || narrow_.devicePixelRatio() != pixelRatio) {
      narrow_ = render(shape.size(), pixelRatio);
      narrowShape_ = shape.size();
    }
    painter.drawImage(origin, narrow_);
    return;
  }
  if (preparedWhole_.valid() && preparedWidth_ == shape.width() && preparedHeight_ == shape.height() &&
      preparedRatio_ == pixelRatio) {
    whole_ = preparedWhole_.get();
    wholeShape_ = shape.size();
  }
  if (!whole_.isNull() && wholeShape_ == shape.size() && whole_.devicePixelRatio() == pixelRatio) {
    painter.drawImage(origin, whole_);
    return;
  }
  if (patch_.isNull() ||
      patch_.height() != std::lround((shape.height() + 2 * look_.blurRadius) * pixelRatio) ||
      patch_.devicePixelRatio() != pixelRatio) {
    std::optional<QImage> prepared = takePrepared(shape.height(), pixelRatio);
    patch_ = prepared ? std::move(*prepared) : render(QSize(wide, shape.height()), pixelRatio);
  }
  drawStretched(painter, origin, patch_, shape.width());
}

void ShadowPatch::drawStretched(QPainter& painter, const QPoint& origin, const QImage& patch,
                                int width) const {
  const double pixelRatio = patch.devicePixelRatio();
  const int wide = patchWidth();
  const double height = patch.height() / pixelRatio;
  const int left = margin().x() + wide / 2;
  const int right = static_cast<int>(std::lround(patch.width() / pixelRatio)) - left - 1;
  const int stretch = width - wide + 1;
  const auto source = [&](double x, double span) {
    return QRectF(x * pixelRatio, 0, span * pixelRatio, patch.height());
  };
  painter.drawImage(QRectF(origin.x(), origin.y(), left, height), patch, source(0, left));
  painter.drawImage(QRectF(origin.x() + left, origin.y(), stretch, height), patch, source(left, 1));
  painter.drawImage(QRectF(origin.x() + left + stretch, origin.y(), right, height), patch,
                    source(left + 1, right));
}

}  // namespace vx
