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
      // A sheet gives it to its window; another window to the one the keyboard is in now, as this
      // one becomes active only after it is mapped.
      QWidget* active = QApplication::activeWindow();
      QWidget* owner = window_->parentWidget() ? window_->parentWidget()->window() : nullptr;
      previous_ = owner ? owner : active == window_ ? nullptr : active;
    } else if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
      // Unless another window of ours has taken the keyboard already. Asked for as the window
      // closes, while it is still mapped: asked for once it was unmapped, the keyboard stayed with
      // the root window.
      QWidget* active = QApplication::activeWindow();
      if (active && active != window_) return false;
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
