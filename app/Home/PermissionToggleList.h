#pragma once
// The compact permission list of the recorder's settings: one switch per capture permission with
// its status caption, and, once the user was sent to allow screen recording, the offer to relaunch.
// It owns `relaunch()`, which starts the application again and quits the running one.

#include <QWidget>
#include <functional>
#include <vector>

#include "app/Home/PermissionRows.h"
#include "appmodel/Observable.h"

class QLabel;

namespace vx {

class PermissionReadings;
class MiniSwitch;
class PermissionPoller;
class StyledButton;
class SymbolView;

class PermissionToggleList : public QWidget {
 public:
  // `quit` runs the application's quit decision (see relaunch()).
  PermissionToggleList(PermissionReadings& readings, std::function<void()> quit, QWidget* parent = nullptr);

  static constexpr int kSpacing = 10;
  static constexpr int kRowSpacing = 10;
  static constexpr int kTitleSpacing = 6;
  static constexpr int kLineSpacing = 1;
  static constexpr int kSwitchGap = 8;
  static constexpr int kBannerSpacing = 8;
  static constexpr int kIconWidth = 18;
  static constexpr double kIconPoints = 13;
  static constexpr double kTitlePoints = 12;
  static constexpr double kRequiredPoints = 9;
  static constexpr double kCaptionPoints = 10;
  static constexpr double kBannerPoints = 11;
  static constexpr int kCaptionLines = 2;

  // Starts the program again once this process has gone (see Relaunch.h), then asks the
  // application to quit through `quit`, also when the start failed.
  static void relaunch(const std::function<void()>& quit);

  // What the switches do; tests put recording fakes in place. `markSentToScreenRecording` is the
  // list's own.
  void setActions(PermissionRows::FlipActions actions);
  void setRelaunch(std::function<void()> relaunch) { relaunch_ = std::move(relaunch); }

  bool sentToScreenRecording() const { return sentToScreenRecording_; }
  std::vector<PermissionRows::ToggleRow> rows() const;
  MiniSwitch* toggle(Permission permission) const;
  QLabel* caption(Permission permission) const;
  QWidget* relaunchBanner() const { return banner_; }
  StyledButton* relaunchButton() const { return relaunchButton_; }
  PermissionPoller* poller() const { return poller_; }

  // The gesture: the switch of `permission` set to `on`. The switch itself keeps showing the status.
  void flip(Permission permission, bool on);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class Row;
  void sync();

  PermissionReadings& readings_;
  PermissionRows::FlipActions actions_;
  std::function<void()> relaunch_;
  bool sentToScreenRecording_ = false;
  std::vector<Row*> rows_;
  QWidget* banner_;
  StyledButton* relaunchButton_;
  PermissionPoller* poller_;
  Subscription subscription_;
};

}  // namespace vx
