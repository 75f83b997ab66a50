#include "app/DesignSystem/IconButton.h"

#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

IconButton::IconButton(const QString& icon, const QString& help, bool isActive, double size, QWidget* parent)
    : QAbstractButton(parent),
      icon_(icon),
      isActive_(isActive),
      size_(size),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  FocusRing::follow(this);
  setToolTip(plainToolTip(help));
  setAccessibleName(help);
  setAttribute(Qt::WA_Hover);
  setFixedSize(static_cast<int>(size), static_cast<int>(size));
}

QColor IconButton::symbolColor(const IconButtonState& state) {
  if (!state.enabled) return Theme::textDisabled;
  if (state.isActive) return Theme::accent;
  if (state.hovering || state.prominent) return Theme::text;
  return Theme::textSecondary;
}

QColor IconButton::fill(const IconButtonState& state) {
  if (state.isActive) return Theme::accentSoft;
  if (state.hovering && state.enabled) return Theme::surfaceHover;
  return Qt::transparent;
}

void IconButton::setActive(bool isActive) {
  if (isActive_ == isActive) return;
  isActive_ = isActive;
  update();
}

void IconButton::setProminent(bool prominent) {
  if (prominent_ == prominent) return;
  prominent_ = prominent;
  update();
}

void IconButton::setIcon(const QString& icon) {
  if (icon_ == icon) return;
  icon_ = icon;
  update();
}

QSize IconButton::sizeHint() const { return {static_cast<int>(size_), static_cast<int>(size_)}; }

void IconButton::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

void IconButton::hideEvent(QHideEvent* event) {
  hovering_.setImmediately(false);
  QAbstractButton::hideEvent(event);
}

void IconButton::paintEvent(QPaintEvent*) {
  const double h = hovering_.progress();
  const IconButtonState base{isEnabled(), false, isActive_, prominent_};
  IconButtonState over = base;
  over.hovering = true;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(0, 0, size_, size_);
  painter.fillPath(ContinuousCorners::path(bounds, kRadius), Theme::mix(fill(base), fill(over), h));
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kRadius);
  const double side = Symbols::boxFor(kSymbolPoints);
  Symbols::paint(painter, QRectF(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side),
                 icon_, Theme::mix(symbolColor(base), symbolColor(over), h));
}

}  // namespace vx
