#include "app/Shell/WindowRaising.h"

#include <QList>
#include <QWidget>

namespace vx::WindowRaising {

void bringForward(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  // On X11 this asks the window manager through _NET_ACTIVE_WINDOW where one runs.
  window->activateWindow();
  const QList<QWidget*> owned = window->findChildren<QWidget*>();
  for (QWidget* child : owned) {
    if (child->isWindow() && child->isVisible()) child->raise();
  }
}

}  // namespace vx::WindowRaising
