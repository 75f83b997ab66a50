#include "app/Shell/WindowRaising.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QWidget>
#include <QWindow>

#include "app/DesignSystem/DesktopActivation.h"

namespace vx::WindowRaising {
namespace {

void raiseAbove(QWidget* modal) {
  modal->raise();
  DesktopActivation::bringToFront(modal);
}

// Puts an application's alert back in front each time the window it blocks is shown or comes
// forward, for as long as the alert lasts (it owns this).
class ModalInFront final : public QObject {
 public:
  explicit ModalInFront(QWidget* modal) : QObject(modal), modal_(modal) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Expose || type == QEvent::FocusIn || type == QEvent::WindowActivate) &&
        modal_->isVisible())
      raiseAbove(modal_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* modal_;
};

}  // namespace

void bringForward(QWidget* window) {
  if (!window) return;
  window->show();
  window->raise();
  // The keyboard goes to the window, or to its sheet where one is up (which blocks the window).
  QWidget* keys = window;
  const QList<QWidget*> owned = window->findChildren<QWidget*>();
  for (QWidget* child : owned) {
    if (!child->isWindow() || !child->isVisible()) continue;
    child->raise();
    if (child->isModal()) keys = child;
  }
  // On X11 this asks the window manager through _NET_ACTIVE_WINDOW where one runs.
  DesktopActivation::bringToFront(keys);
  // An alert put up while no window was shown (a damaged project a later launch asked to open)
  // blocks every window: raised over it, the window would hide it and stay deaf behind it. Opened
  // without a window, it is modal to the whole application whatever its modality says.
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == window || !modal->isVisible() || modal->parentWidget()) return;
  raiseAbove(modal);
  // A window manager maps the window and puts it in front later, as it gets to it.
  if (QWindow* handle = window->windowHandle()) handle->installEventFilter(new ModalInFront(modal));
}

}  // namespace vx::WindowRaising
