// The recorder bar and its settings popover as widgets: the layouts by capture state with their
// texts, what each item calls, the device items by permission, the meter, and pictures of every
// state (written to $VEXMARA_SHOTS_DIR when it is set).

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QScreen>
#include <QApplication>
#include <QHelpEvent>

#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/SegmentedChoice.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Home/PermissionToggleList.h"
#include "app/Recorder/BarCrossfade.h"
#include "app/Recorder/BarIconButton.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/DeviceItem.h"
#include "app/Recorder/MicChannelSource.h"
#include "app/Recorder/MicMeter.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Recorder/RecorderSettingsPopover.h"
#include "app/Recorder/RecorderSettingsState.h"
#include "app/Recorder/RecordingDot.h"
#include "app/Recorder/RecordingMicLevel.h"
#include "app/Shell/Appearance.h"
#include "appmodel/Messages.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/RecordingRoad.h"
#include "platform/dispatch/ManualClock.h"
#include "support/Screenshots.h"
#include "tests/app/Recorder/RecorderFixture.h"

namespace vx::RecorderBarTests {
namespace {

class RecorderBarView : public recorder_testing::RecorderFixture {
 protected:
  // The bar's motion runs on a clock of its own, moved by the test.
  ManualClock barClock;

  RecorderBar& bar() {
    if (!controller) makeRecorder();
    controller->showBar();
    controller->bar()->setClock(barClock);
    return *controller->bar();
  }
  // Lets the bar's motion come to rest.
  void settle() {
    barClock.advanceSeconds(1);
    controller->bar()->presentMotion();
  }
  void shoot(const std::string& name) {
    RecorderBar& b = bar();
    settle();
    b.setPalette(Appearance::palette());
    testing::writeShot(b, b.sizeHint(), name);
  }
  // The bar as it stands on its way, then back in its panel.
  void shootMidway(const std::string& name) {
    RecorderBar& b = *controller->bar();
    b.setPalette(Appearance::palette());
    const QSize size(
        std::max(b.sizeHint().width(), b.backgroundGeometry().width() + 2 * RecorderBar::kMargin),
        b.sizeHint().height());
    testing::writeShot(b, size, name);
    b.setMinimumSize(0, 0);
    b.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    b.show();
  }
  void after(double seconds) {
    barClock.advanceSeconds(seconds);
    controller->bar()->presentMotion();
  }
  // One sampling period with `dB` on the meter's channels.
  void meterReads(double dB) {
    setReadings({dB, dB - 6});
    controller->micLevel().sample();
  }
};

TEST_F(RecorderBarView, IdleOffersTheSourcesDevicesAndSettings) {
  RecorderBar& b = bar();
  EXPECT_EQ(b.state().layout, RecorderBarState::Layout::idle);
  ASSERT_NE(b.closeButton(), nullptr);
  EXPECT_EQ(b.closeButton()->toolTip(), plainToolTip("Hide the recorder"));
  EXPECT_EQ(b.displayItem()->state().title, "Display");
  EXPECT_EQ(b.audioItem()->toolTip(), plainToolTip("System audio"));
  EXPECT_EQ(b.microphoneItem()->menuButton()->toolTip(), plainToolTip("Choose mic"));

  // The Window item starts window picking and shows itself active; pressed again it ends it.
  QTest::mouseClick(b.windowItem(), Qt::LeftButton);
  EXPECT_EQ(controller->pickMode(), PickMode::window);
  EXPECT_TRUE(b.windowItem()->state().isActive);
  QTest::mouseClick(b.windowItem(), Qt::LeftButton);
  EXPECT_EQ(controller->pickMode(), std::nullopt);
  EXPECT_FALSE(b.windowItem()->state().isActive);

  QTest::mouseClick(b.audioItem(), Qt::LeftButton);
  EXPECT_FALSE(model->recordingRoad().recordConfig->capturesSystemAudio);
  EXPECT_EQ(b.audioItem()->state().icon, "speaker.slash");
  EXPECT_TRUE(b.audioItem()->state().isDimmed);

  QTest::mouseClick(b.closeButton(), Qt::LeftButton);
  EXPECT_FALSE(controller->barPanel()->isVisible());
}

TEST_F(RecorderBarView, TheMeterFollowsTheMicrophoneAndGoesWithIt) {
  RecorderBar& b = bar();
  DeviceItem* mic = b.microphoneItem();
  ASSERT_TRUE(mic->meter()->isVisibleTo(mic));
  EXPECT_EQ(MicMeter::length(mic->meter()->level()), 2);
  meterReads(-25);
  EXPECT_DOUBLE_EQ(mic->meter()->level(), 17.0 / 34);
  EXPECT_EQ(MicMeter::length(mic->meter()->level()), 17);
  meterReads(0);
  EXPECT_EQ(MicMeter::length(mic->meter()->level()), 34);
  // A reading that is no number is silence: the meter falls.
  meterReads(std::numeric_limits<double>::quiet_NaN());
  EXPECT_LT(mic->meter()->level(), 1);
  shoot("recorder-bar-idle");

  QTest::mouseClick(mic->item(), Qt::LeftButton);
  EXPECT_FALSE(model->recordingRoad().recordConfig->capturesMicrophone);
  EXPECT_FALSE(b.microphoneItem()->meter()->isVisibleTo(b.microphoneItem()));
  EXPECT_FALSE(controller->micLevel().isRunning());
  EXPECT_EQ(b.microphoneItem()->state().item.icon, "mic.slash");
  QTest::mouseClick(b.microphoneItem()->item(), Qt::LeftButton);
  EXPECT_TRUE(controller->micLevel().isRunning());
  EXPECT_TRUE(b.microphoneItem()->meter()->isVisibleTo(b.microphoneItem()));
}

TEST_F(RecorderBarView, DeviceItemsByPermission) {
  statuses[Permission::camera] = PermissionStatus::denied;
  statuses[Permission::microphone] = PermissionStatus::notDetermined;
  RecorderBar& b = bar();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = true; });
  // Refused and on: dimmed in the warning colour, and a click opens the settings.
  DeviceItem* camera = b.cameraItem();
  EXPECT_EQ(camera->item()->toolTip(), plainToolTip("Camera permission is off"));
  EXPECT_EQ(BarItem::foreground(camera->state().item), Theme::warning);
  EXPECT_EQ(camera->item()->accessibleDescription(), "Off");
  QTest::mouseClick(camera->item(), Qt::LeftButton);
  EXPECT_EQ(settingsOpened, std::vector<Permission>{Permission::camera});
  EXPECT_TRUE(model->recordingRoad().recordConfig->capturesCamera);

  // Never asked and on (the microphone's default): asked, and it stays on once allowed.
  DeviceItem* mic = b.microphoneItem();
  EXPECT_FALSE(mic->meter()->isVisibleTo(mic));
  QTest::mouseClick(mic->item(), Qt::LeftButton);
  ASSERT_EQ(requested, std::vector<Permission>{Permission::microphone});
  statuses[Permission::microphone] = PermissionStatus::granted;
  answers.front()();
  EXPECT_TRUE(model->recordingRoad().recordConfig->capturesMicrophone);
  EXPECT_TRUE(b.microphoneItem()->meter()->isVisibleTo(b.microphoneItem()));

  // Never asked and off: switched on when allowed.
  statuses[Permission::camera] = PermissionStatus::notDetermined;
  model->permissionReadings().refreshPermissions();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = false; });
  QTest::mouseClick(b.cameraItem()->item(), Qt::LeftButton);
  ASSERT_EQ(answers.size(), 2u);
  statuses[Permission::camera] = PermissionStatus::granted;
  answers.back()();
  EXPECT_TRUE(model->recordingRoad().recordConfig->capturesCamera);
}

// No camera is found: the camera item has no chevron, and the bar is as narrow from its first showing
// as after any later change of its row.
TEST_F(RecorderBarView, WithNoCameraTheFirstBarIsAsNarrowAsLaterOnes) {
  statuses[Permission::camera] = PermissionStatus::notDetermined;
  missingDevices = {Permission::camera};
  RecorderBar& b = bar();
  settle();
  EXPECT_FALSE(b.cameraItem()->menuButton()->isVisibleTo(b.cameraItem()));
  const int first = b.backgroundGeometry().width();
  QTest::mouseClick(b.windowItem(), Qt::LeftButton);
  QTest::mouseClick(b.windowItem(), Qt::LeftButton);
  settle();
  EXPECT_EQ(b.backgroundGeometry().width(), first);
  EXPECT_EQ(b.cameraItem()->geometry().width(), b.cameraItem()->sizeHint().width());
}

TEST_F(RecorderBarView, DraggingTheBackgroundMovesThePanelWhereNoWindowManagerDoes) {
  RecorderBar& b = bar();
  QWidget* panel = controller->barPanel();
  const QPoint start = panel->pos();
  const QPoint local(RecorderBar::kMargin + 3, RecorderBar::kMargin + 3);
  const QPoint global = b.mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&b, &press);
  QMouseEvent move(QEvent::MouseMove, local + QPoint(-40, -25), global + QPoint(-40, -25), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&b, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(-40, -25), global + QPoint(-40, -25),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&b, &release);
  EXPECT_EQ(panel->pos(), start + QPoint(-40, -25));
  // A shown bar stays where it was dragged.
  controller->showBar();
  EXPECT_EQ(panel->pos(), start + QPoint(-40, -25));
}

TEST_F(RecorderBarView, TheDeviceMenuChoosesTheDevice) {
  microphoneList = {{"vsine", "Sine & Co"}, {"usb", "USB mic"}};
  RecorderBar& b = bar();
  std::unique_ptr<QMenu> menu(b.microphoneItem()->buildMenu(nullptr));
  QStringList labels;
  QAction* usb = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() && action->text().isEmpty()) continue;
    labels << action->text();
    if (action->text() == "USB mic") usb = action;
  }
  EXPECT_EQ(labels, (QStringList{"Device", "System default", "Sine && Co", "USB mic"}));
  ASSERT_NE(usb, nullptr);
  usb->trigger();
  EXPECT_EQ(model->recordingRoad().recordConfig->microphoneDeviceID, "usb");
  EXPECT_EQ(controller->micLevel().deviceID(), "usb");
}

// The recording dot pulses, except in a portal recording, whose stream would carry each of its
// repaints as a whole new picture of the screen.
class RecordingDotView : public RecorderBarView, public ::testing::WithParamInterface<const char*> {};

TEST_P(RecordingDotView, PulsesExceptWhereAPortalRecords) {
  const std::string_view backend = GetParam();
  ::setenv("VEXMARA_CAPTURE", GetParam(), 1);
  RecorderBar& b = bar();
  model->recordingRoad().captureState.set(CaptureState::recording());
  settle();
  ::unsetenv("VEXMARA_CAPTURE");
  EXPECT_EQ(b.dotPulses(), backend != "portal");
  if (backend == "portal") {
    EXPECT_EQ(b.dotOpacity(), 1.0);
  }
}
INSTANTIATE_TEST_SUITE_P(Backends, RecordingDotView, ::testing::Values("x11", "portal"));

// GNOME's first countdown says where the recording is stopped, the bar leaving the screen.
TEST_F(RecorderBarView, OnGnomeTheFirstCountdownSaysToStopFromTheTopBar) {
  makeRecorder([](RecorderEnvironment& env) {
    env.recordsThroughPortal = true;
    env.desktopStopsSharing = true;
    env.shortcutsOnlyWhileInFront = true;
  });
  RecorderBar& b = bar();
  EXPECT_EQ(b.countdownNote(), nullptr);
  model->recordingRoad().captureState.set(CaptureState::countdown(3));
  ASSERT_NE(b.countdownNote(), nullptr);
  EXPECT_EQ(b.countdownNote()->text(), "Stop from the screen-sharing indicator in the top bar");
  QTRY_VERIFY(!controller->barIsMoving());
  EXPECT_EQ(controller->barPanel()->size(), b.sizeHint());
  shoot("recorder-bar-countdown-gnome");
}

TEST_F(RecorderBarView, CountdownRecordingPausedDeleteQuestionAndFinishing) {
  RecorderBar& b = bar();
  const QSize idle = controller->barPanel()->size();
  model->recordingRoad().captureState.set(CaptureState::countdown(3));
  ASSERT_NE(b.countdownLabel(), nullptr);
  EXPECT_EQ(b.countdownLabel()->text(), "Starting in 3…");
  EXPECT_EQ(b.displayItem(), nullptr);
  // The panel moves to the strip's size on the spring.
  EXPECT_TRUE(controller->barIsMoving());
  QTRY_VERIFY(!controller->barIsMoving());
  EXPECT_NE(controller->barPanel()->size(), idle);
  EXPECT_EQ(controller->barPanel()->size(), b.sizeHint());
  shoot("recorder-bar-countdown");
  EXPECT_FALSE(b.countdownRolls());
  model->recordingRoad().captureState.set(CaptureState::countdown(2));
  EXPECT_EQ(b.countdownLabel()->text(), "Starting in 2…");
  // The seconds roll to their new value, and the strip keeps its size meanwhile.
  EXPECT_TRUE(b.countdownRolls());
  const QSize strip = controller->barPanel()->size();
  QTRY_VERIFY(!b.countdownRolls());
  EXPECT_EQ(controller->barPanel()->size(), strip);

  model->recordingRoad().captureState.set(CaptureState::recording());
  model->recordingRoad().recordingDuration.set(61);
  ASSERT_NE(b.elapsedLabel(), nullptr);
  EXPECT_EQ(b.elapsedLabel()->text(), "1:01");
  EXPECT_EQ(b.startedByLabel(), nullptr);
  EXPECT_EQ(b.pausedLabel(), nullptr);
  // The microphone is heard while recording: its level stands beside the time.
  ASSERT_NE(b.micLevel(), nullptr);
  EXPECT_TRUE(controller->micLevel().isRunning());
  EXPECT_EQ(b.micLevel()->toolTip(), plainToolTip("Microphone level"));
  meterReads(-25);
  EXPECT_DOUBLE_EQ(b.micLevel()->meter()->level(), 17.0 / 34);
  QTRY_VERIFY(!controller->barIsMoving());
  const int plainWidth = controller->barPanel()->width();
  model->recordingRoad().recordingStartedBy.set("Claude");
  ASSERT_NE(b.startedByLabel(), nullptr);
  EXPECT_EQ(b.startedByLabel()->text(), "Recording started by Claude");
  EXPECT_TRUE(b.startedByLabel()->isVisibleTo(&b));
  // The bar and its panel grow with the line.
  QTRY_VERIFY(!controller->barIsMoving());
  EXPECT_GT(controller->barPanel()->width(), plainWidth);
  EXPECT_EQ(controller->barPanel()->size(), b.sizeHint());
  EXPECT_EQ(b.pauseItem()->toolTip(), plainToolTip("Ctrl+Shift+1"));
  EXPECT_EQ(b.stopItem()->toolTip(), plainToolTip("Ctrl+Shift+2"));
  EXPECT_TRUE(b.discardItem()->toolTip().isEmpty()) << "no tooltip that only repeats its label";
  // Stop's tooltip stands above the bar, over none of the labels beside it.
  {
    BarItem* stop = b.stopItem();
    const QPoint inside = stop->rect().center();
    QHelpEvent help(QEvent::ToolTip, inside, stop->mapToGlobal(inside));
    QCoreApplication::sendEvent(stop, &help);
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "qtooltip_label" && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    const QRect background(b.mapToGlobal(b.backgroundGeometry().topLeft()), b.backgroundGeometry().size());
    EXPECT_LE(tip->geometry().bottom(), background.top()) << "above the bar";
    EXPECT_NEAR(tip->geometry().center().x(), stop->mapToGlobal(stop->rect().center()).x(), 2);
    QToolTip::hideText();
  }
  shoot("recorder-bar-recording");

  model->recordingRoad().captureState.set(CaptureState::paused());
  EXPECT_EQ(b.pauseItem()->state().title, "Resume");
  // Nothing is recorded while paused: the meter rests at its dot.
  EXPECT_FALSE(controller->micLevel().isRunning());
  ASSERT_NE(b.micLevel(), nullptr);
  EXPECT_EQ(MicMeter::length(b.micLevel()->meter()->level()), 2);
  ASSERT_NE(b.pausedLabel(), nullptr);
  EXPECT_TRUE(b.pausedLabel()->isVisibleTo(&b));
  settle();
  EXPECT_EQ(b.dotOpacity(), 1);
  shoot("recorder-bar-paused");

  QTest::mouseClick(b.discardItem(), Qt::LeftButton);
  EXPECT_TRUE(controller->confirmsDiscard());
  EXPECT_EQ(b.pauseItem(), nullptr);
  ASSERT_NE(b.keepButton(), nullptr);
  shoot("recorder-bar-delete-question");
  QTest::mouseClick(b.keepButton(), Qt::LeftButton);
  EXPECT_FALSE(controller->confirmsDiscard());
  ASSERT_NE(b.pauseItem(), nullptr);

  model->recordingRoad().captureState.set(CaptureState::finishing());
  EXPECT_EQ(b.state().layout, RecorderBarState::Layout::finishing);
  shoot("recorder-bar-finishing");
  model->recordingRoad().captureState.set(CaptureState::idle());
  EXPECT_NE(b.displayItem(), nullptr);
}

// A fault while recording: the bar names it beside the time, and one notice explains the faults
// that came together.
TEST_F(RecorderBarView, AFaultWhileRecordingIsNamedOnTheBarAndInOneNotice) {
  RecorderBar& b = bar();
  model->recordingRoad().captureState.set(CaptureState::recording());
  model->recordingRoad().recordingDuration.set(9);
  EXPECT_EQ(b.faultLabel(), nullptr);
  model->recordingRoad().recordingFaults.set({{RecordingFault::Kind::microphoneLost, 8.4}});
  model->recordingRoad().recordingFaults.mutate([](auto& faults) {
    faults.push_back({RecordingFault::Kind::systemAudioLost, 8.5});
  });
  ASSERT_NE(b.faultLabel(), nullptr);
  EXPECT_EQ(b.faultLabel()->text(), "Mic and system audio lost at 0:08");
  EXPECT_TRUE(b.faultLabel()->isVisibleTo(&b));
  // The notice waits a moment for faults that come together.
  EXPECT_FALSE(model->messages().notice.get().has_value());
  EXPECT_EQ(timers.nextDelay(), RecorderController::kFaultNoticeGatherSeconds);
  ASSERT_TRUE(timers.runNext());
  ASSERT_TRUE(model->messages().notice.get().has_value());
  EXPECT_EQ(model->messages().notice.get()->title, "Microphone and system audio lost");
  shoot("recorder-bar-fault");
  // Each fault is told once: the notice dismissed stays dismissed.
  model->messages().notice.set(std::nullopt);
  model->recordingRoad().recordingDuration.set(10);
  EXPECT_FALSE(timers.nextDelay());
  EXPECT_FALSE(model->messages().notice.get().has_value());
}

// System audio that could not start at all: the bar says so, and the notice keeps nothing "until then".
TEST_F(RecorderBarView, SystemAudioThatNeverStartedIsToldAsItsOwnFault) {
  RecorderBar& b = bar();
  model->recordingRoad().captureState.set(CaptureState::recording());
  model->recordingRoad().recordingDuration.set(1);
  model->recordingRoad().recordingFaults.set({{RecordingFault::Kind::systemAudioUnavailable, 0}});
  ASSERT_NE(b.faultLabel(), nullptr);
  EXPECT_EQ(b.faultLabel()->text(), "No system audio");
  ASSERT_TRUE(timers.runNext());
  ASSERT_TRUE(model->messages().notice.get().has_value());
  EXPECT_EQ(model->messages().notice.get()->title, "No system audio");
  EXPECT_EQ(model->messages().notice.get()->message,
            "System audio couldn't start, so the recording goes on without the computer's sound.");
  shoot("recorder-bar-no-system-audio");
}

TEST_F(RecorderBarView, PartsComeAndGoOnTheSpring) {
  RecorderBar& b = bar();
  ASSERT_TRUE(b.isVisible());
  QWidget* idleRow = b.partWidget(BarPart::idleRow);
  ASSERT_NE(idleRow, nullptr);
  const int idleWidth = b.backgroundGeometry().width();
  model->recordingRoad().captureState.set(CaptureState::countdown(3));
  // The accessors follow the state at once; the idle row still shows, fading, and takes no clicks.
  EXPECT_EQ(b.displayItem(), nullptr);
  ASSERT_NE(b.cancelButton(), nullptr);
  EXPECT_EQ(b.partOpacity(BarPart::countdownStrip), 0);
  EXPECT_EQ(b.partOpacity(BarPart::idleRow), 1);
  EXPECT_TRUE(idleRow->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(b.backgroundGeometry().width(), idleWidth);
  const int stripWidth = b.sizeHint().width() - 2 * RecorderBar::kMargin;
  ASSERT_LT(stripWidth, idleWidth);

  after(0.1);
  const double s = RecorderBarStates::spring(0.1);
  // The going row is gone before the coming one shows: never two rows drawn over each other.
  EXPECT_NEAR(b.partOpacity(BarPart::countdownStrip), BarCrossfade::shown(s, false), 1e-6);
  EXPECT_NEAR(b.partOpacity(BarPart::idleRow), BarCrossfade::shown(1 - s, true), 1e-6);
  EXPECT_EQ(b.partOpacity(BarPart::idleRow), 0);
  EXPECT_NEAR(b.backgroundGeometry().width(), idleWidth + (stripWidth - idleWidth) * s, 1);
  // What is drawn opaquely (all a panel shows without a compositing manager) follows it, rounded.
  EXPECT_EQ(b.opaqueRegion().boundingRect(), b.backgroundGeometry());
  EXPECT_FALSE(b.opaqueRegion().contains(b.backgroundGeometry().topLeft()));
  EXPECT_TRUE(b.opaqueRegion().contains(b.backgroundGeometry().center()));
  // Both centred on the bar while they cross.
  EXPECT_NEAR(b.partWidget(BarPart::countdownStrip)->geometry().center().x(),
              b.backgroundGeometry().width() / 2.0, 1);
  EXPECT_NEAR(idleRow->geometry().center().x(), b.backgroundGeometry().width() / 2.0, 1);
  shootMidway("recorder-bar-countdown-coming");

  // Cancelled on the way: the same idle row comes back from where it got to.
  model->recordingRoad().captureState.set(CaptureState::idle());
  EXPECT_EQ(b.partWidget(BarPart::idleRow), idleRow);
  EXPECT_FALSE(idleRow->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_NE(b.displayItem(), nullptr);
  EXPECT_NEAR(b.partOpacity(BarPart::idleRow), BarCrossfade::shown(1 - s, false), 1e-6);
  EXPECT_NEAR(b.partOpacity(BarPart::countdownStrip), BarCrossfade::shown(s, true), 1e-6);
  after(RecorderBarStates::kBarSpringSeconds + 0.01);
  EXPECT_EQ(b.partWidget(BarPart::countdownStrip), nullptr);
  EXPECT_EQ(b.partOpacity(BarPart::idleRow), 1);
  EXPECT_EQ(b.backgroundGeometry().width(), idleWidth);

  // Pausing: "Paused" fades in, the item turns into "Resume" and the dot amber on the way.
  model->recordingRoad().captureState.set(CaptureState::recording());
  model->recordingRoad().recordingDuration.set(61);
  settle();
  model->recordingRoad().captureState.set(CaptureState::paused());
  EXPECT_EQ(b.partOpacity(BarPart::paused), 0);
  EXPECT_EQ(b.pauseItem()->blend(), 0);
  after(0.08);
  const double p = RecorderBarStates::spring(0.08);
  EXPECT_NEAR(b.partOpacity(BarPart::paused), BarCrossfade::shown(p, false), 1e-6);
  EXPECT_NEAR(b.pauseItem()->blend(), p, 1e-6);
  EXPECT_EQ(b.pauseItem()->state().title, "Resume");
  shootMidway("recorder-bar-pausing");
  settle();
  EXPECT_EQ(b.pauseItem()->blend(), 1);
  EXPECT_EQ(b.dotOpacity(), 1);

  // The delete question takes the items' place, the items fading out under it.
  QTest::mouseClick(b.discardItem(), Qt::LeftButton);
  EXPECT_EQ(b.pauseItem(), nullptr);
  ASSERT_NE(b.keepButton(), nullptr);
  after(0.1);
  EXPECT_NEAR(b.partOpacity(BarPart::deleteQuestion), BarCrossfade::shown(s, false), 1e-6);
  EXPECT_NEAR(b.partOpacity(BarPart::recordingItems), BarCrossfade::shown(1 - s, true), 1e-6);
  shootMidway("recorder-bar-delete-question-coming");

  // Back to idle: the idle row takes clicks at once, through the recording row fading out over it.
  model->recordingRoad().captureState.set(CaptureState::idle());
  after(0.01);
  ASSERT_NE(b.displayItem(), nullptr);
  const QPoint display = b.displayItem()->mapTo(&b, b.displayItem()->rect().center());
  EXPECT_EQ(b.childAt(display), b.displayItem());
  EXPECT_GT(b.partOpacity(BarPart::deleteQuestion), 0);
  settle();
  model->recordingRoad().captureState.set(CaptureState::paused());
  settle();

  // Hidden, the bar changes at once.
  controller->hideBar();
  model->recordingRoad().captureState.set(CaptureState::finishing());
  EXPECT_EQ(b.partOpacity(BarPart::finishingStrip), 1);
  EXPECT_EQ(b.partWidget(BarPart::status), nullptr);
  EXPECT_EQ(b.partWidget(BarPart::deleteQuestion), nullptr);
  EXPECT_FALSE(b.motion().isMoving(b.now()));
}

TEST_F(RecorderBarView, TheRecordingItemsDriveTheEngine) {
  RecorderBar& b = bar();
  record();
  ASSERT_NE(b.pauseItem(), nullptr);
  QTest::mouseClick(b.pauseItem(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::paused(); }));
  QTest::mouseClick(b.pauseItem(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  QTest::mouseClick(b.discardItem(), Qt::LeftButton);
  QTest::mouseClick(b.confirmDeleteButton(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  EXPECT_NE(b.displayItem(), nullptr);
}

TEST_F(RecorderBarView, CancelDuringTheCountdownGivesUpTheStart) {
  RecorderBar& b = bar();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.countdown = 3; });
  controller->startForAgent(CaptureTarget::display(1), AspectLock::free, std::nullopt);
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() == CaptureState::Kind::countdown; }));
  ASSERT_NE(b.cancelButton(), nullptr);
  QTest::mouseClick(b.cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  EXPECT_NE(b.displayItem(), nullptr);
}

TEST_F(RecorderBarView, TheSettingsPopoverWritesAtOnce) {
  RecorderBar& b = bar();
  QTest::mouseClick(b.settingsItem(), Qt::LeftButton);
  RecorderSettingsPopover* popover = b.settingsPopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
  // Tall enough for its captions wrapped at the fixed width, so none is cut to one line.
  // Tall enough for its captions wrapped at the fixed width, so none is cut to one line, and on the
  // test's screen, which holds all of it, without a scroll bar.
  EXPECT_TRUE(popover->screen()->availableGeometry().contains(popover->geometry()));
  EXPECT_EQ(popover->height(), popover->contentHeight());
  EXPECT_EQ(popover->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(b.settingsItem()->state().isActive);
  EXPECT_EQ(popover->demoType()->currentLabel(), "Desktop App");
  // The default keeps every pixel: the screen's own size, the last segment, and nothing larger offered.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
  const auto qualities = RecorderSettings::qualities({pixels.width(), pixels.height()});
  EXPECT_EQ(qualities.back().first, RecorderSettings::kKeepsEveryPixel);
  EXPECT_EQ(popover->quality()->highlightRect(),
            SegmentedChoice::segmentRects(popover->quality()->width(), qualities.size()).back());
  EXPECT_EQ(popover->sizeChoice()->highlightRect().has_value(), true);
  EXPECT_EQ(popover->cleanVoice()->subtitle()->text(),
            "On-device noise suppression (WebRTC audio processing)");
  EXPECT_TRUE(popover->cleanVoice()->toggle()->isOn());
  EXPECT_EQ(popover->micMode()->toolTip(), plainToolTip("Open the sound settings' input devices"));
  EXPECT_TRUE(popover->micMode()->isEnabled());
  // The switches open at the statuses they show, the same picture however fast the machine.
  for (const Permission permission : PermissionRows::kAll) {
    const MiniSwitch* toggle = popover->permissions()->toggle(permission);
    EXPECT_EQ(toggle->position(), toggle->isOn() ? 1 : 0) << static_cast<int>(permission);
  }
  EXPECT_TRUE(popover->permissions()->toggle(Permission::screenRecording)->isOn());
  popover->setPalette(Appearance::palette());
  testing::writeShot(*popover, popover->size(), "recorder-settings-popover");

  QTest::mouseClick(popover->cleanVoice()->toggle(), Qt::LeftButton);
  EXPECT_EQ(model->recordingRoad().recordConfig->cleansVoice, false);
  QTest::mouseClick(popover->micMode(), Qt::LeftButton);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs.front(), (std::vector<std::string>{"pavucontrol", "--tab=4"}));
  // A side set elsewhere shows as its nearest size; the setters store the bubble for the next take.
  controller->setCameraSide(500);
  EXPECT_EQ(controller->cameraBubble().side(), 420);
  EXPECT_EQ(model->recordingRoad().recordConfig->cameraBubbleSide, 420);
  ASSERT_TRUE(model->recordingRoad().recordConfig->cameraSetup);
  EXPECT_NEAR(model->recordingRoad().recordConfig->cameraSetup->size, 0.45, 1e-9);
  controller->setCameraShape(CameraShape::wide);
  EXPECT_EQ(popover->shape()->currentLabel(), "Wide (whole picture)");

  // Closing it turns the item back.
  popover->close();
  EXPECT_FALSE(b.settingsItem()->state().isActive);
}

TEST_F(RecorderBarView, WithoutTheSoundSettingsMicModeSaysSo) {
  soundSettings.reset();
  RecorderBar& b = bar();
  b.toggleSettings();
  RecorderSettingsPopover* popover = b.settingsPopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_FALSE(popover->micMode()->isEnabled());
  EXPECT_TRUE(popover->micMode()->toolTip().contains("not installed"));
  // A recording that starts closes it.
  model->recordingRoad().captureState.set(CaptureState::countdown(3));
  EXPECT_TRUE(!b.settingsPopover() || !b.settingsPopover()->isVisible());
}

}  // namespace
}  // namespace vx::RecorderBarTests

namespace vx::RecorderBarTests {
namespace {

// The bar's meter over the test sound server's sine source ("vsine", half of full scale).
class RecorderBarPulse : public recorder_testing::RecorderFixture {
 protected:
  void SetUp() override {
    RecorderFixture::SetUp();
    if (!std::getenv("VEXMARA_TEST_PULSE"))
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
  }
};

TEST_F(RecorderBarPulse, TheMeterFollowsTheSineSource) {
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.makeMicLevel = [this] {
    return std::make_unique<MicLevelMonitor>(clock, main, makePulseMicChannelSource());
  };
  controller = std::make_unique<RecorderController>(std::move(env));
  controller->setModel(model.get());
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.microphoneDeviceID = "vsine"; });
  controller->showBar();
  MicMeter* meter = controller->bar()->microphoneItem()->meter();
  ASSERT_TRUE(controller->micLevel().isRunning());
  // Readings come at the server's own pace; then the meter jumps to the sine's level.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (meter->level() == 0 && std::chrono::steady_clock::now() < giveUp) {
    controller->micLevel().sample();
    if (meter->level() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NEAR(meter->level(), 28.0 / 34, 1.0 / 34 + 1e-9);
  EXPECT_NEAR(MicMeter::length(meter->level()), 28, 1.01);
  controller->hideBar();
  EXPECT_EQ(meter->level(), 0);
}

}  // namespace
}  // namespace vx::RecorderBarTests
