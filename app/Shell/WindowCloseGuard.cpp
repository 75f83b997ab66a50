#include "app/Shell/WindowCloseGuard.h"

#include <QCloseEvent>
#include <QWidget>

namespace vx {

WindowCloseGuard::WindowCloseGuard(QWidget* window, Decision shouldClose)
    : QObject(window), window_(window), shouldClose_(std::move(shouldClose)) {
  setObjectName(QStringLiteral("WindowCloseGuard"));
}

WindowCloseGuard* WindowCloseGuard::install(QWidget* window, Decision shouldClose) {
  // Qt chains event filters, so the window's own close handling needs no forwarding; only one guard
  // may answer.
  if (WindowCloseGuard* earlier = of(window)) {
    window->removeEventFilter(earlier);
    delete earlier;
  }
  auto* guard = new WindowCloseGuard(window, std::move(shouldClose));
  window->installEventFilter(guard);
  return guard;
}

WindowCloseGuard* WindowCloseGuard::of(QWidget* window) {
  return window->findChild<WindowCloseGuard*>(QString(), Qt::FindDirectChildrenOnly);
}

void WindowCloseGuard::closeUnguarded(QWidget* window) {
  WindowCloseGuard* guard = of(window);
  if (guard) guard->bypass_ = true;
  window->close();
  if (guard) guard->bypass_ = false;
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Close || bypass_) return false;
  if (shouldClose_(window_)) return false;
  event->ignore();
  return true;
}

}  // namespace vx
