#pragma once
// Keeps a permission view's statuses fresh: a refresh when the view comes on screen, every 1.5 s
// while it is shown, and whenever the application becomes active.

#include <QObject>
#include <QTimer>
#include <functional>

namespace vx {

class PermissionPoller : public QObject {
 public:
  static constexpr int kIntervalMs = 1500;

  PermissionPoller(std::function<void()> refresh, QObject* parent = nullptr);

  // Refreshes now and then on every tick until stopped.
  void start();
  void stop();
  bool isRunning() const { return timer_.isActive(); }
  int interval() const { return timer_.interval(); }

 private:
  std::function<void()> refresh_;
  QTimer timer_;
};

}  // namespace vx
