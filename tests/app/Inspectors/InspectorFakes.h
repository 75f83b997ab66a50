#pragma once
// What the inspector tests put in place of the preview, the colour picker and the open panel, and
// small picture files made on the spot.

#include <QColor>
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "app/DesignSystem/ColorPicker.h"
#include "app/Inspectors/ImageOpenPanel.h"
#include "app/Inspectors/InspectorPreview.h"

namespace vx::testing {

// The preview as the inspectors see it: a playhead the test sets and a crop-editing flag with its
// observers.
class FakeInspectorPreview : public InspectorPreview {
 public:
  double playhead = 0;
  std::vector<double> seeks;

  double time() const override { return playhead; }
  void seek(double t) override {
    seeks.push_back(t);
    playhead = t;
    time_.set(t);
  }
  bool editingCrop() const override { return cropping_.get(); }
  void setEditingCrop(bool editing) override { cropping_.set(editing); }
  Subscription observeTime(std::function<void(double)> observer) override {
    return time_.subscribe([observer](const double& t) { observer(t); });
  }
  Subscription observeEditingCrop(std::function<void(bool)> observer) override {
    return cropping_.subscribe([observer](const bool& b) { observer(b); });
  }

 private:
  Observable<double> time_{0};
  Observable<bool> cropping_{false};
};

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
