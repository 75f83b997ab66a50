#include "app/Shell/WindowProtection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "platform/display/WindowProtectionMark.h"

namespace vx {

namespace {
constexpr const char* kMarkedProperty = "vexmaraProtected";
}  // namespace

bool WindowProtection::isEnabled() { return WindowProtectionMark::isEnabled(); }

void WindowProtection::protect(QWidget* widget) {
  if (!widget || !isEnabled()) return;
  QWidget* window = widget->window();
  if (isProtected(window) || QGuiApplication::platformName() != QStringLiteral("xcb")) return;
  // The X window exists from here on; marking it before it is mapped keeps it out of every frame.
  const auto id = static_cast<std::uint32_t>(window->winId());
  if (WindowProtectionMark::mark(id)) window->setProperty(kMarkedProperty, true);
}

bool WindowProtection::isProtected(const QWidget* window) {
  return window && window->property(kMarkedProperty).toBool();
}

WindowProtector::WindowProtector(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) WindowProtection::protect(window);
  }
}

WindowProtector::~WindowProtector() {
  if (qApp) qApp->removeEventFilter(this);
}

bool WindowProtector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) WindowProtection::protect(widget);
  }
  return false;
}

}  // namespace vx
