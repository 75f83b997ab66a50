#include "app/DesignSystem/WindowProtection.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>

#include "platform/display/WindowProtectionMark.h"

namespace vx {

namespace {
constexpr const char* kMarkedProperty = "vexmaraProtected";
}  // namespace

bool WindowProtection::isEnabled() { return WindowProtectionMark::isEnabled(); }

void WindowProtection::protect(QWidget* widget) {
  protect(widget, [](std::uint32_t id) { return WindowProtectionMark::mark(id).has_value(); });
}

void WindowProtection::protect(QWidget* widget, const std::function<bool(std::uint32_t)>& mark) {
  if (!widget || !isEnabled()) return;
  QWidget* window = widget->window();
  if (isProtected(window)) return;
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
    window->setProperty(kMarkedProperty, true);
    return;
  }
  // The X window exists from here on; marking it before it is mapped keeps it out of every frame.
  const auto id = static_cast<std::uint32_t>(window->winId());
  if (mark(id)) window->setProperty(kMarkedProperty, true);
}

bool WindowProtection::isProtected(const QWidget* window) {
  return window && window->property(kMarkedProperty).toBool();
}

WindowProtector::WindowProtector(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("windowProtector"));
  setGeometry(0, 0, 0, 0);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool WindowProtector::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  // Shown: its window is about to be mapped (children are shown first). Moved: the new window is
  // protected at once when it is already on screen, else when it is shown.
  if (event->type() == QEvent::Show ||
      (event->type() == QEvent::ParentChange && parentWidget() && window()->isVisible())) {
    protectWindow();
  }
  return handled;
}

void WindowProtector::protectWindow() {
  if (!parentWidget()) return;
  WindowProtection::protect(window());
}

QWidget* protectedFromCapture(QWidget* content) {
  auto* protector = new WindowProtector(content);
  protector->lower();
  return content;
}

TopLevelProtector::TopLevelProtector(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) WindowProtection::protect(window);
  }
}

TopLevelProtector::~TopLevelProtector() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TopLevelProtector::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) WindowProtection::protect(widget);
  }
  return false;
}

}  // namespace vx
