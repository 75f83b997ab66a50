#include "app/Recorder/BarIconButton.h"

#include <QHelpEvent>
#include <QPainter>

#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarToolTip.h"

namespace vx {

BarIconButton::BarIconButton(const QString& icon, const QString& help, QWidget* parent)
    : QAbstractButton(parent), icon_(icon) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(plainToolTip(help));
  setAccessibleName(help);
}

void BarIconButton::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void BarIconButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void BarIconButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double side = Symbols::boxFor(kSymbolPoints);
  const QPointF centre = QRectF(rect()).center();
  Symbols::paint(painter, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), icon_,
                 hovering_ ? Theme::text : Theme::textTertiary);
}

bool BarIconButton::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return BarToolTip::show(this, static_cast<QHelpEvent*>(event));
  return QAbstractButton::event(event);
}

}  // namespace vx
