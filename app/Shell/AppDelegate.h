#pragma once
// The application's one delegate: the launch sequence, the quit decision (the only way out of the
// process), the reopen decision and the main-window operations that the menus, the recorder and
// the agent host use.

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace vx {

class Alerter;
class AppModel;

class AppDelegate : public QObject {
  Q_OBJECT

 public:
  // Becomes the process's delegate for its lifetime; `model` must outlive it. Alerts go through
  // `alerter` (null: message boxes).
  explicit AppDelegate(AppModel& model, QObject* parent = nullptr, Alerter* alerter = nullptr);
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
  // Opens a new main window; empty until a main window has been on screen (OpenWindowCapturer sets
  // it, and it is never cleared).
  static inline std::function<void()> openMainWindow;

  // --- For the application that owns the delegate ---

  // The new-window action used while no main window has been on screen: makes a new main window, not
  // shown yet (set by the application; tests make their own).
  void setMainWindowMaker(std::function<QWidget*()> maker);
  // Counts `window` among the main windows.
  void registerMainWindow(QWidget* window);
  // The main windows in the order they were made, those that still exist.
  std::vector<QWidget*> mainWindows() const;
  // Where the event loop is ended (default: QCoreApplication::exit).
  void setExit(std::function<void(int)> exit);

  // The launch sequence: the project-ready hand-off, the agent host, and on the next turn of the
  // event loop either the main window ("--open") or the recorder bar.
  void launch();
  // A click on the way in with no window asked for: the bar on the home route while it is hidden,
  // else the main window.
  void reopen();
  // The arguments of a second launch: its "--open" project opens, else the reopen decision runs.
  void handOff(const std::vector<std::string>& arguments);
  // The quit decision (see requestQuit()).
  void quit();
  // The quit without questions (a signal, a logout): pending changes are written, then the event
  // loop ends.
  void quitWithoutQuestions();
  // Whether a quit is being decided or carried out.
  bool isQuitting() const { return quitting_; }

  Alerter& alerter() const { return *alerter_; }
  AppModel& model() const { return model_; }

 private:
  void showFirstMainWindow();
  void proceedAfterQuestion();
  void finishQuit();
  void cancelQuit();
  QWidget* alertWindow() const;

  AppModel& model_;
  Alerter* alerter_;
  std::unique_ptr<Alerter> ownAlerter_;
  std::function<QWidget*()> makeMainWindow_;
  std::function<void(int)> exit_;
  std::vector<QPointer<QWidget>> mainWindows_;
  bool quitting_ = false;
  bool finished_ = false;
  // How many projects have opened: a handed-over open that leaves the count as it was failed.
  int projectsOpened_ = 0;
};

}  // namespace vx
