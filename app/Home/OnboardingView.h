#pragma once
// The sheet shown while the application may not record the screen yet: a welcome, the four
// permissions as the probes find them with a button for each missing one, the relaunch note, and
// Quit, Relaunch or Continue. "Continue" closes it by clearing the model's `showsOnboarding`.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Home/PermissionRows.h"
#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class AppModel;
class PermissionPoller;
class StyledButton;
class SymbolView;

class OnboardingView : public QWidget {
 public:
  // `quit` runs the application's quit decision (the shell gives it).
  OnboardingView(AppModel& model, std::function<void()> quit, QWidget* parent = nullptr);

  static constexpr int kWidth = 560;
  static constexpr int kPadding = 32;
  static constexpr int kSpacing = 24;
  static constexpr int kHeaderSpacing = 8;
  static constexpr int kTitleRowSpacing = 12;
  static constexpr int kTitleSpacing = 2;
  static constexpr int kPrepareTop = 8;
  static constexpr int kRowSpacing = 1;
  static constexpr int kNoteSpacing = 8;
  static constexpr double kCardRadius = 10;
  static constexpr double kMarkSize = 38;
  static constexpr double kTitlePoints = 20;
  static constexpr double kTaglinePoints = 12;
  static constexpr double kPreparePoints = 13;
  static constexpr double kNotePoints = 11;

  // What the sheet's buttons do; tests put recording fakes in place.
  struct Actions {
    PermissionRows::FlipActions permissions;
    std::function<void()> quit;
    std::function<void()> relaunch;
  };
  void setActions(Actions actions);

  bool sentToScreenRecording() const { return sentToScreenRecording_; }
  PermissionRows::OnboardingFooter footer() const;
  std::vector<PermissionRows::OnboardingRow> rows() const;
  // The button of the row of `permission`; null once the permission is granted.
  StyledButton* rowButton(Permission permission) const;
  // The text under a permission's name: what it is for, or why it is missing.
  QString rowReason(Permission permission) const;
  StyledButton* quitButton() const { return quit_; }
  StyledButton* primaryButton() const { return primary_; }
  QWidget* relaunchNote() const { return note_; }
  PermissionPoller* poller() const { return poller_; }

  QSize sizeHint() const override;

  // The gestures.
  void pressRow(Permission permission);
  void pressPrimary();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  class Row;
  void sync();

  AppModel& model_;
  Actions actions_;
  bool sentToScreenRecording_ = false;
  std::vector<Row*> rows_;
  QWidget* card_;
  QWidget* note_;
  StyledButton* quit_;
  StyledButton* primary_;
  PermissionPoller* poller_;
  Subscription subscription_;
};

}  // namespace vx
