#pragma once
// The recorder interface as the shell sees it: the floating recorder bar and the launch arguments
// that pick a source.

#include <QObject>
#include <QPointer>

class QWidget;

namespace vx {

class AppModel;

class RecorderController : public QObject {
  Q_OBJECT

 public:
  // The one controller, made on first use on the main thread.
  static RecorderController& shared();

  // The model the bar works with; set once by the shell before the bar is first shown.
  void setModel(AppModel* model);

  // Makes the bar when there is none yet and shows it, centred near the bottom of the screen under
  // the pointer, without activating the application.
  void showBar();
  // Ends any picking and hides the bar.
  void hideBar();
  // Applies "--pick", "--aspect", "--autostart" and "--autostop" once the bar is shown at launch;
  // nothing when none is given.
  void applyLaunchPick();
  // The bar's panel; null until the bar is first made.
  QWidget* barPanel() const;
  // Deletes the bar (the application ends); a later showBar() makes a new one.
  void releaseBar();

 signals:
  void barPanelChanged();

 private:
  RecorderController() = default;

  AppModel* model_ = nullptr;
  QPointer<QWidget> barPanel_;
};

}  // namespace vx
