#pragma once
// The open panel for a background picture, behind an interface so that tests choose the file.

#include <filesystem>
#include <optional>

class QWidget;

namespace vx {

class ImageOpenPanel {
 public:
  virtual ~ImageOpenPanel() = default;
  // The chosen file; none when the user cancels.
  virtual std::optional<std::filesystem::path> chooseImage(QWidget* parent) = 0;
};

// QFileDialog, one file, showing the formats the picture decoder reads.
class FileDialogImagePanel : public ImageOpenPanel {
 public:
  std::optional<std::filesystem::path> chooseImage(QWidget* parent) override;
};

}  // namespace vx
