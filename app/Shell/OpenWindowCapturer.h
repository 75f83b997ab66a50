#pragma once
// Gives the application delegate a way to open a main window: a zero-size view behind a main
// window's content that, each time it comes on screen, stores the application's open-window action
// in AppDelegate::openMainWindow (replacing the one stored before; it is never cleared).

#include <QWidget>
#include <functional>

namespace vx {

class OpenWindowCapturer final : public QWidget {
  Q_OBJECT

 public:
  // A child of `window`'s content with an empty frame. `openWindow` makes a new main window and shows
  // it.
  OpenWindowCapturer(QWidget* window, std::function<void()> openWindow);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::function<void()> openWindow_;
};

}  // namespace vx
