#pragma once
// The recorder bar: the dark strip near the bottom of the screen from which the user picks what to
// record, switches camera, microphone and system audio and opens the settings; once a recording is
// under way it shows the countdown, then the time with pause, stop and delete, then a short
// preparing state. Its layout follows the capture state (RecorderBarState) and moves between rows
// on the bar's spring (RecorderBarMotion); it reports its size to the controller, which fits the
// panel to it, and it is dragged by its background.

#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "app/Recorder/RecorderBarMotion.h"
#include "app/Recorder/RecorderBarState.h"
#include "appmodel/Observable.h"

class QLabel;
class QTimer;

namespace vx {

class BarIconButton;
class BarItem;
class Clock;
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

  // The clock the bar's motion runs on (the host clock unless a test gives its own).
  void setClock(const Clock& clock);
  const RecorderBarMotion& motion() const { return motion_; }
  double now() const;
  // Draws the motion as it stands at the clock's time; the bar's frame timer calls it while the
  // motion runs, and tests after moving their clock.
  void presentMotion();
  // The opacity a part is drawn with now; 0 for a part that is not drawn.
  double partOpacity(BarPart part) const;
  QWidget* partWidget(BarPart part) const;
  // Where the background is drawn now, in the bar's coordinates.
  QRect backgroundGeometry() const;

  // The widgets of the row shown now (not those fading out); null where the row has none.
  BarIconButton* closeButton() const { return shows(BarPart::idleRow) ? close_ : nullptr; }
  BarItem* displayItem() const { return shows(BarPart::idleRow) ? display_ : nullptr; }
  BarItem* windowItem() const { return shows(BarPart::idleRow) ? window_ : nullptr; }
  BarItem* areaItem() const { return shows(BarPart::idleRow) ? area_ : nullptr; }
  DeviceItem* cameraItem() const { return shows(BarPart::idleRow) ? camera_ : nullptr; }
  DeviceItem* microphoneItem() const { return shows(BarPart::idleRow) ? microphone_ : nullptr; }
  BarItem* audioItem() const { return shows(BarPart::idleRow) ? audio_ : nullptr; }
  BarItem* settingsItem() const { return shows(BarPart::idleRow) ? settings_ : nullptr; }
  BarItem* pauseItem() const { return shows(BarPart::recordingItems) ? pause_ : nullptr; }
  BarItem* stopItem() const { return shows(BarPart::recordingItems) ? stop_ : nullptr; }
  BarItem* discardItem() const { return shows(BarPart::recordingItems) ? discard_ : nullptr; }
  QWidget* cancelButton() const { return shows(BarPart::countdownStrip) ? cancel_ : nullptr; }
  QWidget* confirmDeleteButton() const { return shows(BarPart::deleteQuestion) ? confirmDelete_ : nullptr; }
  QWidget* keepButton() const { return shows(BarPart::deleteQuestion) ? keep_ : nullptr; }
  QLabel* countdownLabel() const { return shows(BarPart::countdownStrip) ? countdownLabel_ : nullptr; }
  QLabel* elapsedLabel() const { return shows(BarPart::status) ? elapsed_ : nullptr; }
  QLabel* startedByLabel() const { return shows(BarPart::startedBy) ? startedBy_ : nullptr; }
  QLabel* pausedLabel() const { return shows(BarPart::paused) ? paused_ : nullptr; }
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
  void apply();
  bool shows(BarPart part) const;
  QWidget* makePart(BarPart part);
  QWidget* buildIdle();
  QWidget* buildCountdown();
  QWidget* buildStatus();
  QWidget* buildRecordingItems();
  QWidget* buildDeleteQuestion();
  QWidget* buildFinishing();
  void dropPart(BarPart part);
  void placeChrome();
  RecorderBarInputs inputs() const;

  RecorderController& controller_;
  std::vector<Subscription> subscriptions_;
  RecorderBarState state_;
  bool built_ = false;
  bool refreshing_ = false;
  bool showsSettings_ = false;
  RecorderBarMotion motion_;
  const Clock* clock_;
  QTimer* frames_;

  QWidget* chrome_;
  // The parts' widgets: the row's, and those still fading out.
  std::map<BarPart, QWidget*> parts_;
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
