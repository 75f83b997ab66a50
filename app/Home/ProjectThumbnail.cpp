#include "app/Home/ProjectThumbnail.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

namespace vx::ProjectThumbnail {

std::optional<QImage> read(const std::filesystem::path& package, QSize pixels) {
  if (pixels.isEmpty()) return std::nullopt;
  auto decoded = ImageDecoder::decodeFile(package / kFileName, kLimits);
  if (!decoded || !decoded->isValid()) return std::nullopt;
  // The decoder's premultiplied BGRA is Qt's premultiplied ARGB32 on a little-endian machine.
  const QImage wrapped(decoded->bytes.data(), decoded->width, decoded->height, decoded->bytesPerRow,
                       QImage::Format_ARGB32_Premultiplied);
  const QImage filled = wrapped.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QRect crop((filled.width() - pixels.width()) / 2, (filled.height() - pixels.height()) / 2,
                   pixels.width(), pixels.height());
  // copy() detaches from the decoder's bytes, which go when this returns.
  return filled.copy(crop);
}

void load(QThreadPool& readers, const std::filesystem::path& package, QSize pixels, QObject* receiver,
          std::function<void(std::optional<QImage>)> done) {
  QPointer<QObject> guard(receiver);
  readers.start([package, pixels, guard, done = std::move(done)]() mutable {
    if (guard.isNull()) return;
    std::optional<QImage> image = read(package, pixels);
    // Handed over through the application object, which outlives every receiver; the receiver is
    // looked at only on the main thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, image = std::move(image), done = std::move(done)]() mutable {
          if (!guard.isNull()) done(std::move(image));
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vx::ProjectThumbnail
