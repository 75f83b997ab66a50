#pragma once
// The application's one delegate: the launch sequence, the quit decision (the only way out of the
// process), the reopen decision and the main-window operations that the menus, the recorder and
// the agent host use.

#include <QObject>

namespace vx {

class AppModel;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // Becomes the process's delegate for its lifetime; `model` must outlive it.
  explicit AppDelegate(AppModel& model, QObject* parent = nullptr);
  ~AppDelegate() override;

  // The process's delegate; null while none exists (a test without the shell).
  static AppDelegate* shared();

  // Runs the quit decision: asks where a recording, an export or an unsaved recording would be
  // lost, flushes a kept project, and ends the event loop once everything is settled. Does
  // nothing without a delegate.
  static void requestQuit();
  // Activates the application and raises a main window, opening one when none is left.
  static void showMainWindow();
  // Hides every main window.
  static void hideMainWindows();

 private:
  AppModel& model_;
};

}  // namespace vx
