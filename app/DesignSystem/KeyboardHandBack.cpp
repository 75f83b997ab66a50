#include "app/DesignSystem/KeyboardHandBack.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vx::KeyboardHandBack {

namespace {

class HandBack final : public QObject {
 public:
  explicit HandBack(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    if (event->type() == QEvent::Show) {
      // Still the window the keyboard is in: this one becomes active only after it is mapped.
      QWidget* active = QApplication::activeWindow();
      previous_ = active == window_ ? nullptr : active;
    } else if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) &&
               window_->isActiveWindow()) {
      // Asked for as it closes, while it is still mapped: asked for once it was unmapped, the
      // keyboard stayed with the root window.
      if (previous_ && previous_->isVisible()) previous_->activateWindow();
    }
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWidget> previous_;
};

}  // namespace

void install(QWidget* window) {
  if (window) new HandBack(window);
}

}  // namespace vx::KeyboardHandBack
