#pragma once
// The main queue on Qt's event loop: tasks from any thread run on the thread that made the queue
// (the application's main thread), in the order they were queued.

#include <QObject>

#include "platform/dispatch/MainQueue.h"

namespace vx {

class QtMainQueue final : public QObject, public MainQueue {
  Q_OBJECT

 public:
  explicit QtMainQueue(QObject* parent = nullptr);

  void async(std::function<void()> task) override;
  bool isCurrent() const override;
};

}  // namespace vx
