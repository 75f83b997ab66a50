#include "app/Agent/MainThreadWait.h"

#include <QCoreApplication>
#include <QTimer>
#include <future>
#include <memory>
#include <stdexcept>

#include "app/Agent/MCPHostQuit.h"
#include "platform/dispatch/MainQueue.h"

namespace vx::MainThreadWait {

void until(MainQueue& queue, std::function<bool()> check, std::chrono::milliseconds interval) {
  auto promise = std::make_shared<std::promise<void>>();
  auto future = promise->get_future();
  queue.async([promise, check = std::move(check), interval] {
    if (check()) return promise->set_value();
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(static_cast<int>(interval.count()));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, promise, check] {
      if (!check()) return;
      timer->stop();
      timer->deleteLater();
      promise->set_value();
    });
    timer->start();
  });
  // Gives up when the timer goes with the application or the host lets go of the queue.
  MCPHostQuit::wait(queue, future);
}

}  // namespace vx::MainThreadWait
