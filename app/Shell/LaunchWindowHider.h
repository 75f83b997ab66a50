#pragma once
// Keeps the first main window out of sight at a normal launch, so that the recorder bar is what the
// user sees: a zero-size view behind the window's content that, when the window is first put on
// screen, keeps it from being mapped and takes it off screen on the next turn of the event loop. A
// launch that opens a project ("--open"), shows the onboarding sheet or finds an unfinished recording
// to offer keeps the window. It happens
// once per process: a main window opened later is never hidden.

#include <QWidget>

namespace vx {

class AppModel;

class HiderView final : public QWidget {
  Q_OBJECT

 public:
  // A child of `window`'s content with an empty frame; `model` outlives it.
  HiderView(AppModel& model, QWidget* window);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void movedIntoWindow(QWidget* window);

  AppModel& model_;
};

class LaunchWindowHider {
 public:
  // Places a HiderView in `window`.
  static HiderView* placeIn(QWidget* window, AppModel& model);
  // Whether a HiderView has been put on screen in this process.
  static bool hasRun() { return hasRun_; }
  // From now on no window is kept back: one was asked for before the launch made its own.
  static void standDown() { hasRun_ = true; }
  // As at process start (tests that launch more than once in one process).
  static void resetForNewLaunch() { hasRun_ = false; }

 private:
  friend class HiderView;
  static inline bool hasRun_ = false;
};

}  // namespace vx
