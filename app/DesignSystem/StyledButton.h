#pragma once
// A push button drawn by one of the three button styles: the caller keeps the label and the
// action (the `clicked` signal); the style decides the look and its reaction to the pointer.
// A push button, so that a dialog can name one its default, the one Return presses wherever the
// keyboard is in it (`setDefault`); none is a default unless its dialog says so. Return or Space
// presses the button that shows it has the keyboard.

#include <QPushButton>
#include <variant>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/GhostButtonStyle.h"
#include "app/DesignSystem/PrimaryButtonStyle.h"
#include "app/DesignSystem/SecondaryButtonStyle.h"

class QGraphicsDropShadowEffect;

namespace vx {

using ButtonStyle = std::variant<PrimaryButtonStyle, SecondaryButtonStyle, GhostButtonStyle>;

class StyledButton : public QPushButton {
 public:
  StyledButton(const QString& text, ButtonStyle style, QWidget* parent = nullptr);

  // A symbol drawn before the text; empty for none.
  void setSymbol(const QString& name);

  const ButtonStyle& buttonStyle() const { return style_; }
  // The state as drawn now (the enabled flag includes the surroundings').
  ButtonState state() const;
  // The look of a state under this button's style.
  ButtonLook lookFor(const ButtonState& state) const;
  // The look painted now, between the states while hover or press animate.
  ButtonLook currentLook() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The whole drawn shape takes the pointer, not the desktop style's inner box.
  bool hitButton(const QPoint& position) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void syncPressed();
  void refreshShadow();

  ButtonStyle style_;
  ButtonMetrics metrics_;
  QString symbol_;
  AnimatedFlag hovering_;
  AnimatedFlag pressed_;
  QGraphicsDropShadowEffect* shadow_ = nullptr;
};

}  // namespace vx
