#include "app/Model/QtMainQueue.h"

#include <QMetaObject>
#include <QThread>

namespace vx {

QtMainQueue::QtMainQueue(QObject* parent) : QObject(parent) {}

void QtMainQueue::async(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool QtMainQueue::isCurrent() const { return QThread::currentThread() == thread(); }

}  // namespace vx
