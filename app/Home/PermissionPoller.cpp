#include "app/Home/PermissionPoller.h"

#include <QGuiApplication>

namespace vx {

PermissionPoller::PermissionPoller(std::function<void()> refresh, QObject* parent)
    : QObject(parent), refresh_(std::move(refresh)) {
  timer_.setInterval(kIntervalMs);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { refresh_(); });
  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive && timer_.isActive()) refresh_();
  });
}

void PermissionPoller::start() {
  refresh_();
  timer_.start();
}

void PermissionPoller::stop() { timer_.stop(); }

}  // namespace vx
