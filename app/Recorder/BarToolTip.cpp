#include "app/Recorder/BarToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QToolTip>
#include <QWidget>

#include "app/Recorder/RecorderBarState.h"

namespace vx::BarToolTip {

namespace {

// Qt's own tooltip window, which it names so.
QWidget* shownTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) return widget;
  }
  return nullptr;
}

RectF rectF(const QRect& r) { return RectF{double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }

// The bar's background on the screen: the nearest ancestor called "recorderBar" (its margin
// around the background is clear), else the item's window.
QRect barFrame(const QWidget* item) {
  for (const QWidget* w = item; w; w = w->parentWidget()) {
    if (w->objectName() != QLatin1String("recorderBar")) continue;
    for (const QObject* child : w->children()) {
      const auto* chrome = qobject_cast<const QWidget*>(child);
      if (chrome && chrome->isAncestorOf(item))
        return QRect(chrome->mapToGlobal(QPoint()), chrome->size());
    }
    return QRect(w->mapToGlobal(QPoint()), w->size());
  }
  const QWidget* top = item->window();
  return QRect(top->mapToGlobal(QPoint()), top->size());
}

}  // namespace

bool show(QWidget* item, const QHelpEvent* event) {
  const QString text = item->toolTip();
  if (text.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), text, item);
  QWidget* tip = shownTip();
  if (!tip) return true;
  const QScreen* screen = item->screen() ? item->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), tip->size());
  const PointF origin = RecorderBarStates::toolTipOrigin(
      rectF(QRect(item->mapToGlobal(QPoint()), item->size())), rectF(barFrame(item)),
      SizeF{double(tip->width()), double(tip->height())}, rectF(area));
  tip->move(static_cast<int>(origin.x), static_cast<int>(origin.y));
  return true;
}

}  // namespace vx::BarToolTip
