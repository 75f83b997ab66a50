#include "app/DesignSystem/MenuHover.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QHoverEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vx::MenuHover {

void leaveUnlessPointedAt(QWidget* control) {
  if (!control->isVisible() || control->rect().contains(control->mapFromGlobal(QCursor::pos()))) return;
  control->setAttribute(Qt::WA_UnderMouse, false);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(control, &leave);
  QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(-1, -1));
  QCoreApplication::sendEvent(control, &hoverLeave);
  control->update();
}

void leaveWhenHidden(QMenu* menu, QWidget* control) {
  // After the menu's own hiding, which may still hand the pointer back to the control.
  QObject::connect(menu, &QMenu::aboutToHide, control, [control = QPointer<QWidget>(control)] {
    QTimer::singleShot(0, control, [control] {
      if (control) leaveUnlessPointedAt(control);
    });
  });
}

}  // namespace vx::MenuHover
