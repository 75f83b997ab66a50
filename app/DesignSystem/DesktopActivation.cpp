#include "app/DesignSystem/DesktopActivation.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

#include "platform/display/WindowFocus.h"

namespace vx::DesktopActivation {
namespace {

// The focus calls of our own windows share one connection, opened on first use.
WindowFocus* focus() {
  static std::optional<WindowFocus> shared;
  static bool opened = false;
  if (!opened) {
    opened = true;
    if (auto made = WindowFocus::open(std::nullopt)) shared.emplace(std::move(*made));
  }
  return shared ? &*shared : nullptr;
}

void ask(QWidget* window) {
  WindowFocus* f = focus();
  if (!f || !window->isVisible()) return;
  (void)f->askToActivate(static_cast<std::uint32_t>(window->winId()));
  // Where its sheet or an alert takes the keyboard in its place, the window manager keeps marking
  // the window (or the sheet's) as one that demands attention.
  (void)f->withdrawAttention(static_cast<std::uint32_t>(window->winId()));
  QWidget* under = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (under && under->isVisible()) (void)f->withdrawAttention(static_cast<std::uint32_t>(under->winId()));
}

// Asks once the window is on the screen: a window manager takes no request for a window it has
// not mapped yet.
class AskWhenExposed final : public QObject {
 public:
  explicit AskWhenExposed(QWidget* window) : QObject(window), window_(window) {
    window->windowHandle()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && window_ && window_->windowHandle() == watched &&
        window_->windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      ask(window_);
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

void bringToFront(QWidget* window) {
  if (!window) return;
  window->activateWindow();
  // Qt can still count a hidden window's surface as the focused one: hiding it clears the active
  // window at once, but the surface's focus is cleared only by the server's focus-out, and a
  // dialog that came and went before Qt heard of its own focus-in keeps that from happening. Shown
  // again, the window then gets the server's keyboard while the focus-in changes nothing in Qt,
  // and no widget of it takes a key. Qt's active window follows its focused surface here.
  if (window->isVisible() && QGuiApplication::focusWindow() == window->windowHandle() &&
      QApplication::activeWindow() != window)
    QApplication::setActiveWindow(window);
  if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window->windowHandle()) return;
  if (window->windowHandle()->isExposed()) {
    ask(window);
  } else {
    new AskWhenExposed(window);
  }
}

}  // namespace vx::DesktopActivation
