#include "app/Shell/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace vx {

AfterFirstPaint::AfterFirstPaint(QWidget* window, std::chrono::milliseconds limit, std::function<void()> work)
    : window_(window), work_(std::move(work)) {
  if (window_) window_->installEventFilter(this);
  QTimer::singleShot(limit, this, [this] { finish(); });
}

void AfterFirstPaint::run(QWidget* window, std::chrono::milliseconds limit, std::function<void()> work) {
  new AfterFirstPaint(window, limit, std::move(work));
}

bool AfterFirstPaint::eventFilter(QObject* watched, QEvent* event) {
  // The window's own paint comes first in a drawing of it, its contents and the flush to the
  // server follow in the same call: the queued finish runs after all of it.
  if (watched == window_ && event->type() == QEvent::Paint) {
    window_->removeEventFilter(this);
    QTimer::singleShot(0, this, [this] { finish(); });
  }
  return false;
}

void AfterFirstPaint::finish() {
  if (!work_) return;
  if (window_) window_->removeEventFilter(this);
  const std::function<void()> work = std::move(work_);
  work_ = nullptr;
  deleteLater();
  work();
}

}  // namespace vx
