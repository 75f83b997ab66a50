#pragma once
// The recorder bar: the dark strip near the bottom of the screen from which the user picks what to
// record, switches camera, microphone and system audio and opens the settings; once a recording is
// under way it shows the countdown, then the time with pause, stop and delete, then a short
// preparing state. Its layout follows the capture state (RecorderBarState) and moves between rows
// on the bar's spring (RecorderBarMotion); it reports its size to the controller, which fits the
// panel to it, and it is dragged by its background.

#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "app/DesignSystem/ShadowPatch.h"
#include "app/Recorder/RecorderBarMotion.h"
#include "app/Recorder/RecorderBarState.h"
#include "appmodel/Observable.h"
#include "platform/display/CaptureBackend.h"

class QLabel;
class QTimer;

namespace vx {

class BarIconButton;
class BarItem;
class Clock;
class DeviceItem;
class IdleBar;
class RecordingControls;
class RecordingMicLevel;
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
  // What the bar draws opaquely now: its rounded background (a panel without a compositing
  // manager keeps to it, so that its clear margin is not shown black).
  QRegion opaqueRegion() const;

  // The widgets of the row shown now (not those fading out); null where the row has none.
  BarIconButton* closeButton() const;
  BarItem* displayItem() const;
  BarItem* windowItem() const;
  BarItem* areaItem() const;
  DeviceItem* cameraItem() const;
  DeviceItem* microphoneItem() const;
  BarItem* audioItem() const;
  BarItem* settingsItem() const;
  BarItem* pauseItem() const;
  BarItem* stopItem() const;
  BarItem* discardItem() const;
  QWidget* cancelButton() const;
  QWidget* confirmDeleteButton() const;
  QWidget* keepButton() const;
  QLabel* countdownLabel() const;
  // The line beside it that says how this desktop stops a recording; null where none shows.
  QLabel* countdownNote() const;
  QLabel* elapsedLabel() const;
  RecordingMicLevel* micLevel() const;
  QLabel* startedByLabel() const;
  QLabel* faultLabel() const;
  QLabel* pausedLabel() const;
  RecorderSettingsPopover* settingsPopover() const;
  // The recording dot's opacity now.
  double dotOpacity() const;
  bool dotPulses() const;
  // Whether the countdown's seconds are rolling to a new value.
  bool countdownRolls() const;

  // The settings item's action: opens the popover, or closes it when open.
  void toggleSettings();

 signals:
  // The background moved or changed its size.
  void backgroundChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void refresh();
  void apply(std::span<const BarPart> row);
  bool shows(BarPart part) const;
  QWidget* makePart(BarPart part);
  QWidget* buildCountdown();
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
  // Read once: the session does not change under a running application.
  const bool choosesInPortal_ = chooseCaptureBackend() == CaptureBackend::portal;
  RecorderBarMotion motion_;
  const Clock* clock_;
  QTimer* frames_;

  QWidget* chrome_;
  ShadowPatch shadow_;
  // The parts' widgets: the row's, and those still fading out.
  std::map<BarPart, QWidget*> parts_;
  IdleBar* idle_ = nullptr;
  RecordingControls* recording_ = nullptr;
  QWidget* cancel_ = nullptr;
  QLabel* countdownLabel_ = nullptr;
  QLabel* countdownNote_ = nullptr;
  QPointer<RecorderSettingsPopover> popover_;
  // A drag the bar carries out itself, where no window manager moves it.
  std::optional<QPoint> dragOffset_;
};

}  // namespace vx
