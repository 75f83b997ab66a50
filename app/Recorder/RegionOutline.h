#pragma once
// The dashed red frame around a recorded area, drawn inside the panel's edge; its inside stays
// clear and every click goes through.

#include <QWidget>

namespace vx {

class RegionOutline final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kLineWidth = 2;
  static constexpr double kRadius = 3;

  explicit RegionOutline(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace vx
