#include "app/Inspectors/FileOpenPanel.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace vx {

namespace {

// Every pattern of the MIME types under "audio/" that the system knows.
QString audioFileFilter() {
  QStringList patterns;
  for (const QMimeType& type : QMimeDatabase().allMimeTypes())
    if (type.name().startsWith(QStringLiteral("audio/"))) patterns << type.globPatterns();
  patterns.removeDuplicates();
  if (patterns.isEmpty())
    patterns << QStringLiteral("*.wav") << QStringLiteral("*.mp3") << QStringLiteral("*.m4a");
  return QStringLiteral("Audio (%1)").arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

std::optional<std::filesystem::path> FileDialogOpenPanel::chooseFile(QWidget* parent, Kind kind) {
  const bool lut = kind == Kind::cubeLUT;
  const QString file = QFileDialog::getOpenFileName(
      parent, lut ? QStringLiteral("Choose a .cube LUT") : QStringLiteral("Choose Background Music"),
      QString(), lut ? QStringLiteral("Colour tables (*.cube)") : audioFileFilter());
  if (file.isEmpty()) return std::nullopt;
  return std::filesystem::path(file.toStdString());
}

}  // namespace vx
