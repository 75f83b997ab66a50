#pragma once
// The recorder bar's thin upright line between groups: 1 × 28 pt in white at 12 %, with 4 pt of
// space on each side.

#include <QWidget>

namespace vx {

class BarDivider final : public QWidget {
 public:
  static constexpr int kSpace = 4;
  static constexpr int kHeight = 28;

  explicit BarDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vx
