#include "app/Home/ProjectThumbnail.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>

namespace vx::ProjectThumbnail {

std::optional<QImage> read(const std::filesystem::path& package, QSize pixels) {
  if (pixels.isEmpty()) return std::nullopt;
  auto decoded = ImageDecoder::decodeFile(package / kFileName, kLimits);
  if (!decoded || !decoded->isValid()) return std::nullopt;
  const int width = decoded->width;
  const int height = decoded->height;
  if (std::max(width, height) > kMaxAspect * std::min(width, height)) return std::nullopt;
  // The middle of the picture at the slot's aspect, cut before scaling, so that only the slot's
  // pixels are ever made (a strip scaled to fill first would be hundreds of megabytes).
  const bool wider = static_cast<qint64>(width) * pixels.height() > static_cast<qint64>(height) * pixels.width();
  const int cropWidth = wider ? std::max(1, static_cast<int>(static_cast<qint64>(height) * pixels.width() /
                                                             pixels.height()))
                              : width;
  const int cropHeight = wider ? height
                               : std::max(1, static_cast<int>(static_cast<qint64>(width) * pixels.height() /
                                                              pixels.width()));
  const int left = (width - cropWidth) / 2;
  const int top = (height - cropHeight) / 2;
  // The decoder's premultiplied BGRA is Qt's premultiplied ARGB32 on a little-endian machine; the
  // crop is a view of its rows, not a copy.
  const uchar* start = decoded->bytes.data() + static_cast<std::size_t>(top) * decoded->bytesPerRow +
                       static_cast<std::size_t>(left) * 4;
  const QImage middle(start, cropWidth, cropHeight, decoded->bytesPerRow, QImage::Format_ARGB32_Premultiplied);
  // scaled() makes a new image, detached from the decoder's bytes, which go when this returns.
  QImage scaled = middle.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.constBits() == middle.constBits()) scaled = scaled.copy();
  return scaled;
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
