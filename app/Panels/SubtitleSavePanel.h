#pragma once
// Where a SubRip file goes: the save dialog behind a small interface, so tests answer it themselves.

#include <QString>
#include <filesystem>
#include <optional>

class QWidget;

namespace vx {

class SubtitleSavePanel {
 public:
  virtual ~SubtitleSavePanel() = default;
  // The chosen file, or nothing when the user cancelled.
  virtual std::optional<std::filesystem::path> choose(QWidget* parent, const QString& proposedName) = 0;
};

// QFileDialog, modal, with the one filter "SubRip subtitles (*.srt)".
class FileDialogSubtitlePanel : public SubtitleSavePanel {
 public:
  std::optional<std::filesystem::path> choose(QWidget* parent, const QString& proposedName) override;
};

}  // namespace vx
