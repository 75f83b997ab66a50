#include "app/DesignSystem/FocusRing.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx::FocusRing {

namespace {

constexpr double kWidth = 2;
constexpr double kOpacity = 0.9;
constexpr const char* kByKeyboard = "vexmaraFocusByKeyboard";

constexpr const char* kInputWatcherName = "vexmaraInputWatcher";

// Whether the person last used the keyboard or the pointer, for the whole application. Qt gives a
// focus that it hands on from a control being hidden the Tab reason too, also when a click hid it.
class InputWatcher final : public QObject {
 public:
  explicit InputWatcher(QObject* parent) : QObject(parent) { setObjectName(QString::fromLatin1(kInputWatcherName)); }
  bool lastInputWasKeyboard() const { return keyboard_; }
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        keyboard_ = true;
        break;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        keyboard_ = false;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool keyboard_ = false;
};

InputWatcher* inputWatcher() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  auto* watcher = app->findChild<InputWatcher*>(QString::fromLatin1(kInputWatcherName), Qt::FindDirectChildrenOnly);
  if (!watcher) {
    watcher = new InputWatcher(app);
    app->installEventFilter(watcher);
  }
  return watcher;
}

// Qt's own mark (the window's WA_KeyboardFocusChange) stays after the first Tab, also on a control
// clicked later; the reason of each focus-in, and whether the keyboard brought it, tell them apart.
class FocusReasonKeeper final : public QObject {
 public:
  FocusReasonKeeper(QObject* parent, InputWatcher* watcher) : QObject(parent), watcher_(watcher) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      const bool byKeys =
          reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
      object->setProperty(kByKeyboard, byKeys && (!watcher_ || watcher_->lastInputWasKeyboard()));
    }
    // A click on a control the keyboard had reached takes the ring away; the focus stays.
    if (event->type() == QEvent::MouseButtonPress && object->property(kByKeyboard).toBool()) {
      object->setProperty(kByKeyboard, false);
      if (auto* widget = qobject_cast<QWidget*>(object)) widget->update();
    }
    // A button whose ring shows takes the space bar before the window's own Space (Play / Pause):
    // the ring says where the keys go.
    if (event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      auto* button = qobject_cast<QAbstractButton*>(object);
      if (button && key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && shows(*button)) {
        event->accept();
        return true;
      }
    }
    return false;
  }

 private:
  QPointer<InputWatcher> watcher_;
};

}  // namespace

void follow(QWidget* control) { control->installEventFilter(new FocusReasonKeeper(control, inputWatcher())); }

bool shows(const QWidget& control) { return control.hasFocus() && control.property(kByKeyboard).toBool(); }

void paint(QPainter& painter, const QRectF& bounds, double radius) {
  paintInnerBorder(painter, bounds, radius, kWidth, Theme::opacity(Theme::text, kOpacity));
}

}  // namespace vx::FocusRing
