#include "app/Recorder/KeyMonitor.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "app/Recorder/PickingKeys.h"

namespace vx {

KeyMonitor::KeyMonitor(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

KeyMonitor::~KeyMonitor() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool KeyMonitor::eventFilter(QObject* watched, QEvent* event) {
  // A press may reach the filter more than once (the window, then the focused widget and its
  // parents) until one delivery consumes it; a press that passes on does nothing, so asking again
  // is harmless.
  (void)watched;
  if (event->type() != QEvent::KeyPress || !handler_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  return handler_(PickingKeys::keyCode(key->nativeScanCode()), key->modifiers().testFlag(Qt::ControlModifier));
}

}  // namespace vx
