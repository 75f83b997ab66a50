#include "app/Editor/ProjectIcon.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <vector>

#include "app/Editor/FolderIcon.h"
#include "app/Editor/ProjectIconGeometry.h"
#include "core/Util/AtomicFile.h"

namespace vx::ProjectIcon {

namespace {

namespace G = ProjectIconGeometry;

// One pass of a box blur of `radius` over the alpha of a premultiplied image, along rows
// (`horizontal`) or columns.
void boxBlurAlpha(QImage& image, int radius, bool horizontal) {
  const int w = image.width();
  const int h = image.height();
  const int lines = horizontal ? h : w;
  const int length = horizontal ? w : h;
  std::vector<int> alpha(static_cast<std::size_t>(length));
  for (int line = 0; line < lines; ++line) {
    auto at = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
    };
    for (int i = 0; i < length; ++i) alpha[static_cast<std::size_t>(i)] = qAlpha(at(i));
    int sum = 0;
    const int window = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i) sum += alpha[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
    for (int i = 0; i < length; ++i) {
      const int a = sum / window;
      at(i) = qRgba(0, 0, 0, a);
      sum += alpha[static_cast<std::size_t>(std::min(i + radius + 1, length - 1))];
      sum -= alpha[static_cast<std::size_t>(std::max(i - radius, 0))];
    }
  }
}

// The card's shadow: its shape as an alpha mask, blurred (three box passes come close to a
// Gaussian of the same reach).
QImage shadowMask(const QPainterPath& outline) {
  QImage mask(static_cast<int>(G::kIconSide), static_cast<int>(G::kIconSide), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline, QColor(0, 0, 0, static_cast<int>(std::lround(255 * G::kShadowAlpha))));
  }
  const int radius = std::max(1, static_cast<int>(std::lround(G::kShadowBlur / 3)));
  for (int pass = 0; pass < 3; ++pass) {
    boxBlurAlpha(mask, radius, true);
    boxBlurAlpha(mask, radius, false);
  }
  return mask;
}

std::optional<std::string> encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) return std::nullopt;
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

QImage draw(const QImage& snapshot) {
  const auto card = G::card(snapshot.width(), snapshot.height());
  if (!card || snapshot.isNull()) return {};
  QImage icon(static_cast<int>(G::kIconSide), static_cast<int>(G::kIconSide), QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  const QRectF rect(card->x, card->y, card->width, card->height);
  QPainterPath outline;
  outline.addRoundedRect(rect, card->radius, card->radius);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QPointF(0, G::kShadowDrop), shadowMask(outline));
  painter.save();
  painter.setClipPath(outline);
  painter.drawImage(rect, snapshot);
  painter.setPen(QPen(QColor(255, 255, 255, static_cast<int>(std::lround(255 * G::kStrokeAlpha))), G::kStrokeWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  painter.restore();
  return icon;
}

bool writeThumbnail(const QImage& snapshot, const std::filesystem::path& package) {
  const auto size = G::thumbnailSize(snapshot.width(), snapshot.height());
  if (!size || snapshot.isNull()) return false;
  QImage thumbnail(static_cast<int>(size->width), static_cast<int>(size->height), QImage::Format_RGB32);
  thumbnail.fill(Qt::black);
  {
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, static_cast<double>(size->width), static_cast<double>(size->height)), snapshot);
  }
  const auto bytes = encode(thumbnail, "JPEG", G::kThumbnailQuality);
  return bytes && AtomicFile::write(package / kThumbnailFile, *bytes).has_value();
}

void set(const QImage& snapshot, const std::filesystem::path& package, FolderIcon& folderIcon) {
  const QImage icon = draw(snapshot);
  if (icon.isNull()) return;
  if (const auto bytes = encode(icon, "PNG", -1); bytes && AtomicFile::write(package / kIconFile, *bytes)) {
    (void)folderIcon.set(package, package / kIconFile);
  }
  (void)writeThumbnail(snapshot, package);
}

}  // namespace vx::ProjectIcon
