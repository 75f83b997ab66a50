#pragma once
// Lets a window ask before it closes: an event filter that refuses the window's close event when
// its decision says no. A second install on the same window replaces the first.

#include <QObject>
#include <functional>

class QWidget;

namespace vx {

class WindowCloseGuard final : public QObject {
  Q_OBJECT

 public:
  using Decision = std::function<bool(QWidget* window)>;

  // Installs a guard on `window`, which owns it; an earlier guard of the window is removed.
  static WindowCloseGuard* install(QWidget* window, Decision shouldClose);
  // The guard installed on `window`, or null.
  static WindowCloseGuard* of(QWidget* window);
  // Closes `window` without asking its guard.
  static void closeUnguarded(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowCloseGuard(QWidget* window, Decision shouldClose);

  QWidget* window_;
  Decision shouldClose_;
  bool bypass_ = false;
};

}  // namespace vx
