#pragma once
// What the inspector tests put in place of the preview (FakeEditorPreview.h), the colour picker and
// the open panel, and small picture files made on the spot.

#include <QColor>
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/DesignSystem/ColorPicker.h"
#include "app/Inspectors/ImageOpenPanel.h"
#include "tests/app/Model/FakeEditorPreview.h"

namespace vx::testing {

// Reports the colours the test lists, as a drag in the system picker would.
class FakeColorPicker : public ColorPicker {
 public:
  std::vector<QColor> toReport;
  int opened = 0;
  std::optional<bool> lastWithAlpha;
  QColor lastInitial;
  void pick(QWidget*, const QColor& initial, bool withAlpha,
            std::function<void(const QColor&)> reported) override {
    ++opened;
    lastWithAlpha = withAlpha;
    lastInitial = initial;
    for (const QColor& c : toReport) reported(c);
  }
};

class FakeImagePanel : public ImageOpenPanel {
 public:
  std::optional<std::filesystem::path> answer;
  int asked = 0;
  std::optional<std::filesystem::path> chooseImage(QWidget*) override {
    ++asked;
    return answer;
  }
};

// A picture file of `size` in one colour (format from the extension).
inline std::filesystem::path writePicture(const std::filesystem::path& file, QSize size,
                                          const QColor& colour) {
  std::filesystem::create_directories(file.parent_path());
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  picture.save(QString::fromStdString(file.string()));
  return file;
}

}  // namespace vx::testing
