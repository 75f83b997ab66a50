#include "app/DesignSystem/QuietLinkButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/Theme.h"

namespace vx {

QuietLinkButton::QuietLinkButton(const QString& text, double points, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent),
      font_(Theme::systemFont(points, QFont::Normal)),
      tint_(tint),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor QuietLinkButton::textColor() const { return Theme::mix(tint_, Theme::accent, hovering_.progress()); }

QSize QuietLinkButton::sizeHint() const {
  const QFontMetricsF metrics(font_);
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))),
          static_cast<int>(std::ceil(metrics.height()))};
}

void QuietLinkButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font_);
  painter.setPen(textColor());
  painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// The whole frame is the hover and click area (QAbstractButton's default), gaps between glyphs included.
void QuietLinkButton::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void QuietLinkButton::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

}  // namespace vx
