#include "app/Preview/QtPreviewTimers.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vx {

namespace {

class QtPreviewTimer final : public PreviewTimer {
 public:
  QtPreviewTimer(double seconds, bool repeats, std::function<void()> handler) : handler_(std::move(handler)) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(!repeats);
    timer_.setInterval(std::max(0, static_cast<int>(std::lround(seconds * 1000))));
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      // A copy: the handler may destroy this timer.
      auto handler = handler_;
      if (handler) handler();
    });
    timer_.start();
  }
  void invalidate() override {
    timer_.stop();
    handler_ = nullptr;
  }

 private:
  QTimer timer_;
  std::function<void()> handler_;
};

}  // namespace

std::unique_ptr<PreviewTimer> QtPreviewTimers::repeating(double intervalSeconds, std::function<void()> handler) {
  return std::make_unique<QtPreviewTimer>(intervalSeconds, true, std::move(handler));
}

std::unique_ptr<PreviewTimer> QtPreviewTimers::once(double delaySeconds, std::function<void()> handler) {
  return std::make_unique<QtPreviewTimer>(delaySeconds, false, std::move(handler));
}

}  // namespace vx
