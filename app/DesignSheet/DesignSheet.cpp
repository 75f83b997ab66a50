#include "app/DesignSheet/DesignSheet.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <system_error>

#include "app/DesignSheet/ContactSheet.h"
#include "app/DesignSystem/Theme.h"
#include "appmodel/AppModel.h"
#include "core/Util/AtomicFile.h"

namespace vx::DesignSheet {

std::string ShotsFailure::description() const {
  std::string sentence;
  switch (error) {
    case ShotsError::nothingDrawn:
      sentence = "The design sheet could not be drawn.";
      break;
    case ShotsError::encodingFailed:
      sentence = "The design sheet could not be encoded as a PNG image.";
      break;
    case ShotsError::writeFailed:
      sentence = "The design sheet could not be written.";
      break;
  }
  if (!detail.empty()) sentence += " " + detail;
  return sentence;
}

std::expected<void, ShotsFailure> write(QWidget& view, QSize size, const std::filesystem::path& path) {
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setFixedSize(size);
  view.show();
  if (view.layout()) view.layout()->activate();
  QApplication::processEvents();

  QImage image(static_cast<int>(size.width() * kScale), static_cast<int>(size.height() * kScale),
               QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::unexpected(ShotsFailure{ShotsError::nothingDrawn, {}});
  image.setDevicePixelRatio(kScale);
  image.fill(Theme::canvas);
  {
    QPainter painter(&image);
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  view.hide();

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
    return std::unexpected(ShotsFailure{ShotsError::encodingFailed, writer.errorString().toStdString()});
  }
  const auto written =
      AtomicFile::write(path, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  if (!written) {
    return std::unexpected(
        ShotsFailure{ShotsError::writeFailed, path.string() + ": " + written.error().message()});
  }
  return {};
}

std::expected<std::filesystem::path, ShotsFailure> writeSheet(const std::filesystem::path& folder) {
  // A folder that cannot be made shows up as a failed write below.
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  const std::filesystem::path file = folder / kFileName;
  ContactSheet sheet;
  if (auto done = write(sheet, kSheetSize, file); !done) return std::unexpected(done.error());
  return file;
}

std::optional<int> runIfRequested(std::span<const std::string> arguments) {
  const auto folder = AppModel::launchArgument(arguments, kFlag);
  if (!folder) return std::nullopt;
  // A relative folder is taken from the working directory; the line reports the absolute path.
  std::error_code ignored;
  std::filesystem::path target = std::filesystem::absolute(std::filesystem::path(*folder), ignored);
  if (target.empty()) target = *folder;
  const auto result = writeSheet(target);
  if (!result) {
    std::fprintf(stderr, "shots failed: %s\n", result.error().description().c_str());
    return 1;
  }
  std::fprintf(stdout, "\u2713 %s\n", result->string().c_str());
  std::fflush(stdout);
  return 0;
}

}  // namespace vx::DesignSheet
