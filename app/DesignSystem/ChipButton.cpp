#include "app/DesignSystem/ChipButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

ChipButton::ChipButton(const QString& label, bool isOn, QWidget* parent)
    : QAbstractButton(parent),
      on_(
          this, Theme::Motion::select(), [this] { update(); }, isOn),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  FocusRing::follow(this);
  setText(label);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

ChipButton::Look ChipButton::look(bool isOn, bool hovering) {
  if (isOn) return {Theme::accentSoft, Theme::opacity(Theme::accent, 0.55), Theme::accent, QFont::DemiBold};
  return {hovering ? Theme::surfaceHover : Theme::surfaceRaised, Theme::stroke, Theme::textSecondary,
          QFont::Medium};
}

void ChipButton::setOn(bool isOn, bool animated) {
  if (animated) {
    on_.set(isOn);
  } else {
    on_.setImmediately(isOn);
  }
  update();
}

QSize ChipButton::sizeHint() const {
  // Measured in the heavier weight, so a chip does not change width when it turns on.
  const QFontMetricsF fm(Theme::systemFont(kPoints, QFont::DemiBold));
  return {static_cast<int>(std::ceil(fm.horizontalAdvance(text()) + 2 * kPadding)),
          static_cast<int>(kHeight)};
}

void ChipButton::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void ChipButton::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

void ChipButton::hideEvent(QHideEvent* event) {
  hovering_.setImmediately(false);
  QAbstractButton::hideEvent(event);
}

void ChipButton::paintEvent(QPaintEvent*) {
  const double h = hovering_.progress();
  const double on = std::clamp(on_.progress(), 0.0, 1.0);
  const Look offRest = look(false, false), offOver = look(false, true), onLook = look(true, false);
  const QColor offFill = Theme::mix(offRest.fill, offOver.fill, h);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, kRadius), Theme::mix(offFill, onLook.fill, on));
  paintInnerBorder(painter, bounds, kRadius, 1, Theme::mix(offRest.border, onLook.border, on));
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kRadius);
  painter.setFont(Theme::systemFont(kPoints, on_.isOn() ? onLook.weight : offRest.weight));
  painter.setPen(Theme::mix(offRest.text, onLook.text, on));
  painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace vx
