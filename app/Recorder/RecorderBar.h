#pragma once
// The recorder bar: the dark strip near the bottom of the screen from which the user picks what to
// record, switches camera, microphone and system audio and opens the settings; once a recording is
// under way it shows the countdown, then the time with pause, stop and delete, then a short
// preparing state. Its layout follows the capture state (RecorderBarState); it reports its size to
// the controller, which fits the panel to it, and it is dragged by its background.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/Recorder/RecorderBarState.h"
#include "appmodel/Observable.h"

class QHBoxLayout;
class QLabel;

namespace vx {

class BarIconButton;
class BarItem;
class DeviceItem;
class RecorderController;
class RecorderSettingsPopover;

class RecorderBar final : public QWidget {
  Q_OBJECT

 public:
  // Around the content: the inner inset, then the transparent margin the shadow draws into.
  static constexpr int kInsetX = 8;
  static constexpr int kInsetY = 6;
  static constexpr int kMargin = 18;
  static constexpr double kRadius = 16;

  explicit RecorderBar(RecorderController& controller, QWidget* parent = nullptr);
  ~RecorderBar() override;

  const RecorderBarState& state() const { return state_; }
  // The bar's whole size, content, inset and margin included.
  QSize sizeHint() const override;
  // Tells the controller the bar's size.
  void reportSize();

  // The widgets of the layout shown now; null where the layout has none.
  BarIconButton* closeButton() const { return close_; }
  BarItem* displayItem() const { return display_; }
  BarItem* windowItem() const { return window_; }
  BarItem* areaItem() const { return area_; }
  DeviceItem* cameraItem() const { return camera_; }
  DeviceItem* microphoneItem() const { return microphone_; }
  BarItem* audioItem() const { return audio_; }
  BarItem* settingsItem() const { return settings_; }
  BarItem* pauseItem() const { return pause_; }
  BarItem* stopItem() const { return stop_; }
  BarItem* discardItem() const { return discard_; }
  QWidget* cancelButton() const { return cancel_; }
  QWidget* confirmDeleteButton() const { return confirmDelete_; }
  QWidget* keepButton() const { return keep_; }
  QLabel* countdownLabel() const { return countdownLabel_; }
  QLabel* elapsedLabel() const { return elapsed_; }
  QLabel* startedByLabel() const { return startedBy_; }
  QLabel* pausedLabel() const { return paused_; }
  RecorderSettingsPopover* settingsPopover() const;
  // The recording dot's opacity now.
  double dotOpacity() const;
  // Whether the countdown's seconds are rolling to a new value.
  bool countdownRolls() const;

  // The settings item's action: opens the popover, or closes it when open.
  void toggleSettings();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refresh();
  void rebuild();
  void apply();
  void buildIdle(QHBoxLayout* row);
  void buildCountdown(QHBoxLayout* row);
  void buildRecording(QHBoxLayout* row);
  void buildFinishing(QHBoxLayout* row);
  void clearRow();
  void placeChrome();
  RecorderBarInputs inputs() const;

  RecorderController& controller_;
  std::vector<Subscription> subscriptions_;
  RecorderBarState state_;
  bool built_ = false;
  bool showsSettings_ = false;

  QWidget* chrome_;
  QHBoxLayout* row_;
  BarIconButton* close_ = nullptr;
  BarItem *display_ = nullptr, *window_ = nullptr, *area_ = nullptr, *audio_ = nullptr, *settings_ = nullptr;
  DeviceItem *camera_ = nullptr, *microphone_ = nullptr;
  BarItem *pause_ = nullptr, *stop_ = nullptr, *discard_ = nullptr;
  QWidget *cancel_ = nullptr, *confirmDelete_ = nullptr, *keep_ = nullptr;
  QLabel *countdownLabel_ = nullptr, *elapsed_ = nullptr, *startedBy_ = nullptr, *paused_ = nullptr;
  QWidget* dot_ = nullptr;
  QPointer<RecorderSettingsPopover> popover_;
  // A drag the bar carries out itself, where no window manager moves it.
  std::optional<QPoint> dragOffset_;
};

}  // namespace vx
