#include "app/Inspectors/ImageOpenPanel.h"

#include <QFileDialog>

namespace vx {

std::optional<std::filesystem::path> FileDialogImagePanel::chooseImage(QWidget* parent) {
  const QString file =
      QFileDialog::getOpenFileName(parent, QStringLiteral("Choose an Image"), QString(),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.heic *.heif)"));
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace vx
