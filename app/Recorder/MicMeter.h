#pragma once
// The thin level bar under the microphone item: a capsule 2 pt high and level × 34 pt long (at
// least a 2 pt dot) at the leading edge of a 34 pt slot, following each published level directly.

#include <QWidget>

namespace vx {

class MicMeter : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSlotWidth = 34;
  static constexpr double kHeight = 2;
  static constexpr double kLift = 2;

  explicit MicMeter(QWidget* parent = nullptr);

  void setLevel(double level);
  double level() const { return level_; }
  // The capsule's length for `level`.
  static double length(double level);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double level_ = 0;
};

}  // namespace vx
