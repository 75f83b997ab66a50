#pragma once
// A small link-like button: plain text in its tint that turns to the accent under the pointer, with
// no pressed or disabled look of its own. The agent panel's "Forget" buttons use it.

#include <QAbstractButton>

#include "app/DesignSystem/AnimatedValue.h"

namespace vx {

class QuietLinkButton : public QAbstractButton {
 public:
  QuietLinkButton(const QString& text, double points, const QColor& tint, QWidget* parent = nullptr);

  static constexpr double kDefaultPoints = 11;

  // The text colour for a hover progress of 0 (the tint) to 1 (the accent).
  QColor textColor() const;
  bool isHovering() const { return hovering_.isOn(); }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QFont font_;
  QColor tint_;
  AnimatedFlag hovering_;
};

}  // namespace vx
