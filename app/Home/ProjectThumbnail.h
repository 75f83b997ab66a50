#pragma once
// A project card's picture: the package's "thumbnail.jpg" (only that file), decoded within bounds
// by platform/image and scaled to the card's slot, off the main thread.

#include <QImage>
#include <QObject>
#include <QSize>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/image/ImageDecoder.h"

class QThreadPool;

namespace vx::ProjectThumbnail {

inline constexpr const char* kFileName = "thumbnail.jpg";

// A thumbnail is a small picture: larger files are not decoded at all.
inline constexpr ImageDecoder::Limits kLimits{16'777'216, 64LL * 1024 * 1024, 8192};

// A picture whose longer side is more than this many times its shorter is no thumbnail.
inline constexpr int kMaxAspect = 8;

// Reads the package's thumbnail and scales it to fill `pixels` (aspect kept, overflow cropped);
// none when the file is absent, no image, beyond the limits or of a more extreme aspect than
// kMaxAspect. Any thread.
std::optional<QImage> read(const std::filesystem::path& package, QSize pixels);

// Reads it on one of `readers`' threads and hands the result to `done` on the main thread, unless
// `receiver` has gone by then (or before the read began, in which case nothing is read).
void load(QThreadPool& readers, const std::filesystem::path& package, QSize pixels, QObject* receiver,
          std::function<void(std::optional<QImage>)> done);

}  // namespace vx::ProjectThumbnail
