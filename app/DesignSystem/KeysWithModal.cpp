#include "app/DesignSystem/KeysWithModal.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "app/DesignSystem/DesktopActivation.h"

namespace vx::KeysWithModal {

namespace {

class Keeper final : public QObject {
 public:
  explicit Keeper(QWidget* window) : QObject(window), window_(window) {
    setObjectName(kName);
    qApp->installEventFilter(this);
  }

  static constexpr const char* kName = "keysWithModal";

  void askAtNextExposure() { asked_ = false; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::Expose && type != QEvent::WindowActivate) return false;
    if (!window_->isVisible() || !window_->windowHandle() || !window_->windowHandle()->isExposed()) return false;
    if (type == QEvent::Expose && watched == window_->windowHandle() && !asked_) {
      asked_ = true;
      DesktopActivation::bringToFront(window_);
    } else if (type == QEvent::WindowActivate && watched != window_ && watched->isWidgetType() &&
               static_cast<QWidget*>(watched)->isWindow() && QApplication::activeModalWidget() == window_) {
      DesktopActivation::bringToFront(window_);
    }
    return false;
  }

 private:
  QWidget* window_;
  bool asked_ = false;
};

}  // namespace

void keep(QWidget* window) {
  if (!window) return;
  auto* found = window->findChild<QObject*>(QString::fromLatin1(Keeper::kName), Qt::FindDirectChildrenOnly);
  if (auto* keeper = dynamic_cast<Keeper*>(found)) {
    keeper->askAtNextExposure();
    return;
  }
  new Keeper(window);
}

}  // namespace vx::KeysWithModal
