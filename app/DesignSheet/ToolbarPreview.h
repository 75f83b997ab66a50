#pragma once
// A still drawing of the editor's toolbar for a sample project, for the design sheet.

#include <QWidget>

namespace vx {

class ToolbarPreview : public QWidget {
 public:
  explicit ToolbarPreview(QWidget* parent = nullptr);

  static constexpr int kHeight = 44;
  static constexpr int kInset = 12;
  static constexpr double kRadius = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vx
