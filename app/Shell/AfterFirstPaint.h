#pragma once
// Runs a piece of work once a window has first been drawn, on the next turn of the event loop, so
// that what the person waits for reaches the screen before it; or after a time limit when the
// window is not drawn by then (hidden at once, or never mapped).

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

class QWidget;

namespace vx {

class AfterFirstPaint final : public QObject {
  Q_OBJECT

 public:
  // Watches `window` (a top-level widget); `work` runs once, and then this object goes.
  static void run(QWidget* window, std::chrono::milliseconds limit, std::function<void()> work);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  AfterFirstPaint(QWidget* window, std::chrono::milliseconds limit, std::function<void()> work);
  void finish();

  QPointer<QWidget> window_;
  std::function<void()> work_;
};

}  // namespace vx
