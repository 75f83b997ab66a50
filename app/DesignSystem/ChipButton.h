#pragma once
// One text chip of a chip row: accent when on, raised otherwise.

#include <QAbstractButton>

#include "app/DesignSystem/AnimatedValue.h"

namespace vx {

class ChipButton : public QAbstractButton {
 public:
  ChipButton(const QString& label, bool isOn, QWidget* parent = nullptr);

  static constexpr double kPadding = 9;
  static constexpr double kHeight = 24;
  static constexpr double kRadius = 6;
  static constexpr double kPoints = 11;

  struct Look {
    QColor fill;
    QColor border;
    QColor text;
    QFont::Weight weight;
  };
  // The chip's colours depend only on whether it is on and under the pointer.
  static Look look(bool isOn, bool hovering);

  // Animated with the selection's spring unless `animated` is false.
  void setOn(bool isOn, bool animated = true);
  bool isOn() const { return on_.isOn(); }
  bool isHovering() const { return hovering_.isOn(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  AnimatedFlag on_;
  AnimatedFlag hovering_;
};

}  // namespace vx
