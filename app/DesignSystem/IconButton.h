#pragma once
// A square toolbar button that shows only a symbol, with a tooltip, and an "on" look for a
// selected tool or an open panel. The caller owns the active state and sets it on every change.

#include <QAbstractButton>

#include "app/DesignSystem/AnimatedValue.h"

namespace vx {

struct IconButtonState {
  bool enabled = true;
  bool hovering = false;
  bool isActive = false;
  // Rests in the text colour rather than the secondary one: for a bar whose other controls read
  // white, where the secondary grey reads as disabled.
  bool prominent = false;
};

class IconButton : public QAbstractButton {
 public:
  IconButton(const QString& icon, const QString& help, bool isActive = false, double size = kDefaultSize,
             QWidget* parent = nullptr);

  static constexpr double kDefaultSize = 28;
  static constexpr double kRadius = 5;
  static constexpr double kSymbolPoints = 11.5;

  static QColor symbolColor(const IconButtonState& state);
  static QColor fill(const IconButtonState& state);

  void setActive(bool isActive);
  void setProminent(bool prominent);
  void setIcon(const QString& icon);
  bool isActive() const { return isActive_; }
  const QString& icon() const { return icon_; }
  IconButtonState state() const { return {isEnabled(), hovering_.isOn(), isActive_, prominent_}; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QString icon_;
  bool isActive_;
  bool prominent_ = false;
  double size_;
  AnimatedFlag hovering_;
};

}  // namespace vx
