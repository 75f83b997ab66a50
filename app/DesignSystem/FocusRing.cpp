#include "app/DesignSystem/FocusRing.h"

#include <QFocusEvent>
#include <QPainter>
#include <QVariant>
#include <QWidget>

#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Theme.h"

namespace vx::FocusRing {

namespace {

constexpr double kWidth = 2;
constexpr double kOpacity = 0.9;
constexpr const char* kByKeyboard = "vexmaraFocusByKeyboard";

// Qt's own mark (the window's WA_KeyboardFocusChange) stays after the first Tab, also on a control
// clicked later; the reason of each focus-in is what tells them apart.
class FocusReasonKeeper final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      object->setProperty(kByKeyboard, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                           reason == Qt::ShortcutFocusReason);
    }
    return false;
  }
};

}  // namespace

void follow(QWidget* control) { control->installEventFilter(new FocusReasonKeeper(control)); }

bool shows(const QWidget& control) { return control.hasFocus() && control.property(kByKeyboard).toBool(); }

void paint(QPainter& painter, const QRectF& bounds, double radius) {
  paintInnerBorder(painter, bounds, radius, kWidth, Theme::opacity(Theme::text, kOpacity));
}

}  // namespace vx::FocusRing
