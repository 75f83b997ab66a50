#pragma once
// The open panel for the files the camera and audio inspectors bring in (a .cube colour table,
// background music), behind an interface so that tests choose the file.

#include <filesystem>
#include <optional>

class QWidget;

namespace vx {

class FileOpenPanel {
 public:
  enum class Kind { cubeLUT, audio };
  virtual ~FileOpenPanel() = default;
  // The chosen file; none when the user cancels.
  virtual std::optional<std::filesystem::path> chooseFile(QWidget* parent, Kind kind) = 0;
};

// QFileDialog, one file: "*.cube" files, or the audio types the system knows.
class FileDialogOpenPanel : public FileOpenPanel {
 public:
  std::optional<std::filesystem::path> chooseFile(QWidget* parent, Kind kind) override;
};

}  // namespace vx
