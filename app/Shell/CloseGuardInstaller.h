#pragma once
// Puts the close guard on every main window: a zero-size view behind the window's content that,
// once it is in a window, gives the window's content the keyboard first and installs the guard.
// Closing the window while an unsaved recording is open then asks first (keep, delete or stay), and
// the window closes only once the answer has settled it.

#include <QWidget>

namespace vx {

class Alerter;
class AppModel;

class InstallerView final : public QWidget {
  Q_OBJECT

 public:
  // A child of `window` with an empty frame; `model` and `alerter` outlive it.
  InstallerView(QWidget* window, AppModel& model, Alerter& alerter);

 protected:
  bool event(QEvent* event) override;

 private:
  void movedIntoWindow();

  AppModel& model_;
  Alerter& alerter_;
};

namespace CloseGuardInstaller {
// Places an InstallerView in `window`.
InstallerView* placeIn(QWidget* window, AppModel& model, Alerter& alerter);
// The decision of a main window about to close: yes without an open unsaved recording; otherwise
// the unsaved-recording question, and the window closes once the answer has kept or deleted it.
bool shouldClose(QWidget* window, AppModel& model, Alerter& alerter);
}  // namespace CloseGuardInstaller

}  // namespace vx
