#include "app/Panels/SubtitleSavePanel.h"

#include <QFileDialog>

namespace vx {

std::optional<std::filesystem::path> FileDialogSubtitlePanel::choose(QWidget* parent,
                                                                     const QString& proposedName) {
  const QString chosen = QFileDialog::getSaveFileName(parent, QString(), proposedName,
                                                      QStringLiteral("SubRip subtitles (*.srt)"));
  if (chosen.isEmpty()) return std::nullopt;
  return std::filesystem::path(chosen.toStdString());
}

}  // namespace vx
