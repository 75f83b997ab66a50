// The recorder controller over a described desktop and a real capture engine with fake parts:
// picking, its keys, starting from each kind of pick, stopping, pausing and discarding, launch
// picks on hand-run timers, agent starts, and the live devices.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "app/Recorder/CameraBubblePanel.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/KeyMonitor.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/PickingKeys.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Recorder/RecorderFixture.h"
#include "app/Recorder/RecordingPanelsState.h"
#include "app/Recorder/WindowPatch.h"
#include "appmodel/Messages.h"
#include "appmodel/RecordingRoad.h"
#include "platform/camera/TestPatternCamera.h"
#include "platform/display/HotKeys.h"
#include "support/FileSizeLimit.h"

namespace vx::RecorderControllerTests {
namespace {

using recorder_testing::RecorderFixture;

std::vector<QWidget*> shownPanels(const QString& title) {
  std::vector<QWidget*> found;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowTitle() == title && widget->isVisible()) found.push_back(widget);
  }
  return found;
}

// A widget that notes the key presses that reach it.
class KeyTarget final : public QWidget {
 public:
  bool reached = false;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    reached = true;
    QWidget::keyPressEvent(event);
  }
};

// A key press as the X server delivers it, the keycode in the native scan code; true when the
// picking consumed it.
bool pressKey(std::uint32_t xKeycode, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  KeyTarget target;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, modifiers, xKeycode, 0, 0);
  QCoreApplication::sendEvent(&target, &press);
  return !target.reached;
}

PickableWindow editorWindow() { return {4242, "notes.txt", "gedit", 999, RectF{100, 100, 800, 600}}; }

class RecorderPicking : public RecorderFixture {};

TEST_F(RecorderPicking, DisplayPickingSelectsTheScreenUnderThePointerAndCoversEveryScreen) {
  screenList.push_back(
      ScreenInfo{2, "Virtual-2", RectF{1920, 0, 1280, 1024}, RectF{1920, 56, 1280, 1024}, 1});
  pointer = {2000, 100};
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::display);
  EXPECT_EQ(c.pickMode(), PickMode::display);
  EXPECT_EQ(c.hoveredScreen(), 2u);
  EXPECT_EQ(c.selection(), Selection::display(2));
  EXPECT_EQ(c.screens().size(), 2u);
  EXPECT_TRUE(c.windows().empty());
  EXPECT_EQ(shownPanels("Vexmara Picker").size(), 2u);
  EXPECT_EQ(mainWindowHides, 1);
  EXPECT_NE(c.keyMonitor(), nullptr);

  // The same item again ends it and gives the focus back to the window that had it.
  c.beginPicking(PickMode::display);
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_EQ(c.selection(), std::nullopt);
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
  EXPECT_EQ(c.keyMonitor(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(shownPanels("Vexmara Picker").empty());
}

TEST_F(RecorderPicking, SwitchingModesKeepsTheFirstWindowInFrontAndClearsThePick) {
  windowList = {editorWindow()};
  pointer = {300, 1080 - 300};
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::window);
  EXPECT_EQ(c.selection(), std::nullopt);
  EXPECT_EQ(c.windows(), windowList);
  // The pointer at (300, 300) of the window list lies on the window.
  EXPECT_EQ(c.hoveredWindow(), editorWindow());
  c.setSelection(Selection::window(editorWindow()));
  frontWindow = 1000;  // our own overlay by now
  c.beginPicking(PickMode::area);
  EXPECT_TRUE(c.windows().empty());
  EXPECT_EQ(c.selection(), std::nullopt);
  EXPECT_EQ(c.hoveredWindow(), std::nullopt);
  ASSERT_TRUE(c.handlePickingKey(PickingKeys::kEscape, false));
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
}

TEST_F(RecorderPicking, OurOwnWindowInFrontIsNotRemembered) {
  frontWindow = 1000;
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::display);
  c.beginPicking(PickMode::display);
  EXPECT_TRUE(activated.empty());
}

TEST_F(RecorderPicking, WithoutScreenRecordingTheOnboardingShowsInstead) {
  statuses[Permission::screenRecording] = PermissionStatus::denied;
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::area);
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_TRUE(*model->showsOnboarding);
  EXPECT_EQ(mainWindowShows, 1);
  EXPECT_TRUE(shownPanels("Vexmara Picker").empty());
}

TEST_F(RecorderPicking, AreaPickingStartsFromTheStoredLockAndDigitsChooseIt) {
  defaults[RecorderController::kAspectLockKey] = "classic";
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::area);
  EXPECT_EQ(c.aspectLock(), AspectLock::classic);
  c.setSelection(Selection::area(1, RectF{100, 100, 400, 400}));

  // Digit 5 (X keycode 14) picks 4:5 and reshapes the area; BackSpace (22) and Ctrl+5 pass on.
  EXPECT_TRUE(pressKey(14));
  EXPECT_EQ(c.aspectLock(), AspectLock::portrait);
  EXPECT_EQ(defaults[RecorderController::kAspectLockKey], "portrait");
  const RectF reshaped = c.selection()->asArea()->rect;
  EXPECT_NEAR(reshaped.width / reshaped.height, 0.8, 1e-9);
  EXPECT_FALSE(pressKey(22));
  EXPECT_FALSE(pressKey(15, Qt::ControlModifier));
  EXPECT_EQ(c.aspectLock(), AspectLock::portrait);
  EXPECT_TRUE(pressKey(15, Qt::ShiftModifier));
  EXPECT_EQ(c.aspectLock(), AspectLock::classic);

  // A stored string that names no lock leaves the lock alone.
  c.beginPicking(PickMode::area);
  defaults[RecorderController::kAspectLockKey] = "bogus";
  c.beginPicking(PickMode::area);
  EXPECT_EQ(c.aspectLock(), AspectLock::classic);
}

TEST_F(RecorderPicking, DigitsPassOnOutsideAreaPickingAndReturnWithoutAPickStartsNothing) {
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::window);
  EXPECT_FALSE(pressKey(14));
  EXPECT_EQ(c.aspectLock(), AspectLock::free);
  EXPECT_TRUE(pressKey(36));
  EXPECT_EQ(c.pickMode(), PickMode::window);
  EXPECT_FALSE(model->recordingRoad().startTask.get());
  // Escape ends the picking; afterwards keys pass on.
  EXPECT_TRUE(pressKey(9));
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_FALSE(pressKey(36));
}

TEST_F(RecorderPicking, ADisplayChangeBuildsThePickingAfreshAndOutsideAPickingChangesNothing) {
  RecorderController& c = makeRecorder();
  c.displaysChanged();
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_TRUE(c.screens().empty());
  c.beginPicking(PickMode::area);
  c.setSelection(Selection::area(1, RectF{10, 10, 200, 200}));
  screenList.push_back(
      ScreenInfo{2, "Virtual-2", RectF{1920, 0, 1280, 1024}, RectF{1920, 56, 1280, 1024}, 1});
  frontWindow = 1000;
  c.displaysChanged();
  EXPECT_EQ(c.pickMode(), PickMode::area);
  EXPECT_EQ(c.selection(), std::nullopt);
  EXPECT_EQ(c.screens().size(), 2u);
  EXPECT_EQ(c.overlays().size(), 2u);
  // The window in front before the first picking is still the one given the focus back.
  c.beginPicking(PickMode::area);
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
}

TEST_F(RecorderPicking, AScreenSignalFromQtRebuildsThePickingOnceQtHasSettled) {
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::area);
  c.setSelection(Selection::area(1, RectF{10, 10, 200, 200}));
  screenList.push_back(
      ScreenInfo{2, "Virtual-2", RectF{1920, 0, 1280, 1024}, RectF{1920, 56, 1280, 1024}, 1});
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  emit screen->geometryChanged(screen->geometry());
  // Queued: nothing changes within the signal itself.
  EXPECT_EQ(c.overlays().size(), 1u);
  QTRY_COMPARE(c.overlays().size(), 2u);
  EXPECT_EQ(c.pickMode(), PickMode::area);
  EXPECT_EQ(c.selection(), std::nullopt);
}

class RecorderStarting : public RecorderFixture {};

TEST_F(RecorderStarting, ADisplayPickStartsADisplayRecordingAndBringsBackTheWindowInFront) {
  RecorderController& c = makeRecorder();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.aspectLock = AspectLock::square;
  });
  c.beginPicking(PickMode::display);
  EXPECT_TRUE(pressKey(104));  // keypad Enter
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
  EXPECT_EQ(model->recordingRoad().recordConfig->aspectLock, AspectLock::free);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  EXPECT_TRUE(shownPanels("Vexmara Outline").empty());
}

TEST_F(RecorderStarting, ThroughThePortalTheDisplayItemStartsAtOnceForThePortalsDialogToChoose) {
  RecorderController& c = makePortalRecorder(0);
  c.beginPicking(PickMode::display);
  EXPECT_TRUE(c.overlays().empty());
  EXPECT_TRUE(shownPanels("Vexmara Picker").empty());
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
}

// The recording's first frame is due as the countdown ends: our windows stand as they do while
// recording before it (the countdown gone, the bar on its recording row at once, or aside where a
// tray lets it stand there), the display has taken that before the parts start, and the stream
// shows the screen as it was from then on.
TEST_F(RecorderStarting, AsTheCountdownEndsOurWindowsSettleBeforeTheFirstFrame) {
  for (const bool tray : {false, true}) {
    struct Seen {
      bool countdown = false, barShown = false, stopItem = false, strip = false, moving = false;
      std::optional<ScreenStreamSettings> stream;
    };
    std::vector<Seen> seen;
    RecorderController& c = makePortalRecorder(3, [&](RecorderEnvironment& env) {
      env.hasTray = [tray] { return tray; };
      env.waitForDisplay = [&] {
        RecorderBar& bar = *controller->bar();
        std::lock_guard lock(parts->mutex);
        seen.push_back({!shownPanels("Vexmara Countdown").empty(), controller->barPanel()->isVisible(),
                        bar.stopItem() != nullptr, bar.partOpacity(BarPart::countdownStrip) > 0,
                        controller->barIsMoving(), parts->streamSettings});
      };
    });
    {
      std::lock_guard lock(parts->mutex);
      parts->streamSettings.reset();
    }
    c.showBar();
    c.beginPicking(PickMode::display);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::countdown(3); }));
    clock.advanceSeconds(2);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::countdown(1); }));
    EXPECT_EQ(shownPanels("Vexmara Countdown").size(), 1u) << "the last number is shown";
    EXPECT_TRUE(c.bar()->cancelButton()) << "the bar counts down";
    EXPECT_TRUE(seen.empty());
    const ScreenPatch countdownRow = windowPatch(*c.barPanel());
    clock.advanceSeconds(1);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
    ASSERT_EQ(seen.size(), 1u) << "tray " << tray;
    EXPECT_FALSE(seen[0].countdown);
    EXPECT_EQ(seen[0].barShown, !tray);
    if (!tray) {
      EXPECT_TRUE(seen[0].stopItem);
      EXPECT_FALSE(seen[0].strip) << "the countdown's strip is still drawn";
      EXPECT_FALSE(seen[0].moving) << "the bar is moving to its recording row in the recording's pictures";
    }
    EXPECT_FALSE(seen[0].stream) << "the stream started before the display had our windows settled";
    {
      std::lock_guard lock(parts->mutex);
      ASSERT_TRUE(parts->streamSettings);
      EXPECT_EQ(parts->streamSettings->screenSettledAt, clock.now());
      // The bar's recording row as drawn, where it stands: the first frame waits for it.
      const auto& patches = parts->streamSettings->screenSettledPatches;
      ASSERT_EQ(patches.size(), tray ? 0u : 1u);
      if (!tray) {
        const QRect bar = c.barPanel()->geometry();
        EXPECT_EQ(QPoint(patches[0].x, patches[0].y), bar.topLeft());
        ASSERT_TRUE(patches[0].pixels);
        EXPECT_EQ(QSize(patches[0].pixels->width, patches[0].pixels->height), bar.size());
        // A picture is told from one that shows the countdown's row where the bar now stands (as
        // mutter shows an XWayland window moved before its new drawing has come).
        const auto onDesktop = [&](const PixelBuffer& drawn) {
          PixelBuffer picture = PixelBuffer::make(bar.right() + 400, bar.bottom() + 100);
          std::fill(picture.bytes.begin(), picture.bytes.end(), std::uint8_t{0xd8});
          for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
              const std::uint8_t* from = drawn.bytes.data() + y * drawn.bytesPerRow + x * 4;
              std::uint8_t* to =
                  picture.bytes.data() + (bar.y() + y) * picture.bytesPerRow + (bar.x() + x) * 4;
              for (int i = 0; i < 3; ++i)
                to[i] = std::uint8_t((from[i] * from[3] + to[i] * (255 - from[3])) / 255);
            }
          return picture;
        };
        EXPECT_EQ(patchLook(onDesktop(*patches[0].pixels), patches[0]), PatchLook::shown);
        EXPECT_EQ(patchLook(onDesktop(*countdownRow.pixels), patches[0]), PatchLook::notShown);
      }
    }
    parts->frames(clock, 1);
    c.stop();
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
    EXPECT_TRUE(c.barPanel()->isVisible());
    EXPECT_FALSE(*model->recordingRoad().countdownOver);
  }
}

// While the desktop's sharing dialog is up nothing of the countdown is on screen; it comes with its
// first number, and a refusal in the dialog leaves none behind.
TEST_F(RecorderStarting, ThroughThePortalTheCountdownWaitsForTheDialog) {
  RecorderController& c = makePortalRecorder(3);
  std::promise<void> answered;
  std::shared_future<void> answer = answered.get_future().share();
  std::atomic<bool> asked = false;
  parts->onChoose = [&asked, answer] {
    asked = true;
    answer.wait();
  };
  c.beginPicking(PickMode::display);
  ASSERT_TRUE(pump([&] { return asked.load(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(shownPanels("Vexmara Countdown").empty()) << "the dialog is still up";
  answered.set_value();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::countdown(3); }));
  EXPECT_EQ(shownPanels("Vexmara Countdown").size(), 1u);
  model->recordingRoad().startTask.get()->cancel();
  ASSERT_TRUE(pump([&] {
    return *model->recordingRoad().captureState == CaptureState::idle() &&
           !model->recordingRoad().startTask.get();
  }));
  EXPECT_TRUE(shownPanels("Vexmara Countdown").empty());

  parts->onChoose = nullptr;
  parts->failChoice =
      CaptureError::screenCastRefused("Screen recording was not allowed in the desktop's sharing dialog.");
  c.beginPicking(PickMode::display);
  ASSERT_TRUE(pump([&] { return !model->recordingRoad().startTask.get(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(shownPanels("Vexmara Countdown").empty());
  EXPECT_EQ(*model->recordingRoad().captureState, CaptureState::idle());
}

TEST_F(RecorderStarting, ThroughThePortalTheWindowItemHandsTheChoiceToItsDialogOrRecordsTheScreenItOffers) {
  windowList = {editorWindow()};
  for (const bool offersWindows : {true, false}) {
    RecorderController& c = makePortalRecorder(0, [&](RecorderEnvironment& env) {
      env.portalOffersWindows = [offersWindows] { return offersWindows; };
    });
    c.beginPicking(PickMode::window);
    EXPECT_TRUE(c.overlays().empty()) << offersWindows;
    EXPECT_EQ(c.pickMode(), std::nullopt);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }))
        << offersWindows;
    {
      std::scoped_lock hold(parts->mutex);
      EXPECT_EQ(parts->filteredTargets,
                std::vector{offersWindows ? CaptureTarget::chosenWindow() : CaptureTarget::display(1)})
          << offersWindows;
      parts->filteredTargets.clear();
    }
    c.stop();
    pump([&] {
      return *model->recordingRoad().captureState == CaptureState::idle() &&
             !model->recordingRoad().startTask.get();
    });
    c.releaseBar();
    c.setModel(nullptr);
    controller.reset();
    model.reset();
  }
}

TEST_F(RecorderStarting, AWindowPickBringsThatWindowForwardByItsId) {
  windowList = {editorWindow()};
  RecorderController& c = makeRecorder();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.countdown = 0; });
  c.beginPicking(PickMode::window);
  c.setSelection(Selection::window(editorWindow()));
  EXPECT_TRUE(c.startSelected());
  // The window id, not the process the window claims.
  EXPECT_EQ(activated, std::vector<std::uint32_t>{4242});
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
}

TEST_F(RecorderStarting, AnAreaBelow32PointsStartsNothingAndOneOf32Does) {
  screenList.front().scale = 2;
  RecorderController& c = makeRecorder();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.countdown = 3; });
  c.beginPicking(PickMode::area);
  c.setAspectLock(AspectLock::square);
  c.setSelection(Selection::area(1, RectF{10, 10, 31, 400}));
  EXPECT_FALSE(c.startSelected());
  EXPECT_EQ(c.pickMode(), PickMode::area);
  EXPECT_EQ(shownPanels("Vexmara Picker").size(), 1u);
  EXPECT_EQ(model->recordingRoad().recordConfig->aspectLock, AspectLock::free);

  c.setSelection(Selection::area(1, RectF{100.3, 50.2, 32, 32}));
  EXPECT_TRUE(c.startSelected());
  EXPECT_EQ(model->recordingRoad().recordConfig->aspectLock, AspectLock::square);
  // No window was in front before... the one there was comes back; the area's screen shows the
  // countdown and the outline around the pixel-aligned area.
  EXPECT_EQ(activated, std::vector<std::uint32_t>{77});
  const auto outlines = shownPanels("Vexmara Outline");
  ASSERT_EQ(outlines.size(), 1u);
  const RectF frame = static_cast<FloatingPanel*>(outlines.front())->frame();
  EXPECT_NEAR(frame.x, 100 - 4, 1.01);
  EXPECT_NEAR(frame.width, 32 + 8, 1.01);
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() == CaptureState::Kind::countdown; }));
  EXPECT_EQ(shownPanels("Vexmara Countdown").size(), 1u);
  // The countdown panel goes once the recording runs.
  clock.advanceSeconds(3.5);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  EXPECT_TRUE(shownPanels("Vexmara Countdown").empty());
  EXPECT_EQ(shownPanels("Vexmara Outline").size(), 1u);
}

class RecorderRecording : public RecorderFixture {};

TEST_F(RecorderRecording, PauseToggleStopAndTheDeleteQuestion) {
  RecorderController& c = makeRecorder();
  record();
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::paused(); }));
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));

  // Delete, then Keep: the recording goes on.
  c.setConfirmsDiscard(true);
  c.setConfirmsDiscard(false);
  EXPECT_EQ(*model->recordingRoad().captureState, CaptureState::recording());
  // Stop clears the question.
  c.setConfirmsDiscard(true);
  parts->frames(clock, 1);
  c.stop();
  EXPECT_FALSE(c.confirmsDiscard());
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() != CaptureState::Kind::recording; }));
}

// A disk that fills up and cannot take the finished recording gives one alert, the disk's, saying
// what is kept and how it comes back; the stop that could not finish is not told again beside it.
TEST_F(RecorderRecording, AFullDiskThatCannotFinishTheRecordingGivesOneAlert) {
  makeRecorder();
  std::vector<std::string> alerts;
  const auto notices = model->messages().notice.subscribe([&](const auto& notice) {
    if (notice) alerts.push_back(notice->title);
  });
  const auto errors = model->messages().errorMessage.subscribe([&](const auto& message) {
    if (message) alerts.push_back(*message);
  });
  // The media recorder is the part that tells of the disk here.
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = true; });
  record();
  parts->frames(clock, 1);
  ASSERT_TRUE(parts->mediaFault);
  const bool told = testing::withFileSizeLimit(1, [&] {
    parts->frames(clock, 1);
    parts->mediaFault(RecordingFault::Kind::diskFull);
    if (!pump([&] { return !model->recordingRoad().recordingFaults->empty(); })) return false;
    // The fault's notice is due while the stop may still be joining on the full disk.
    for (std::size_t due = timers.entries.size(); due > 0 && timers.runNext(); --due) {
    }
    bool over = false;
    model->recordingRoad().afterStop([&] { over = true; });
    return pump([&] { return over && model->messages().notice->has_value(); });
  });
  ASSERT_TRUE(told);
  EXPECT_EQ(alerts, std::vector<std::string>{"Disk full"});
  EXPECT_EQ(
      (*model->messages().notice)->message,
      "There is no room left on the disk, so the recording stopped at 0:01. What was recorded until then "
      "is kept: make room on the disk, then recover it from the home window.");
}

// Shortcuts as a Wayland desktop gives them: each works only while our window is in front (or,
// given another kind, each refused for that reason).
class FrontOnlyStubHotKeys final : public HotKeys {
 public:
  explicit FrontOnlyStubHotKeys(HotKeyError::Kind kind = HotKeyError::Kind::onlyWhileInFront) : kind_(kind) {}
  std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(
      std::vector<HotKeyBinding> bindings) override {
    std::vector<HotKeyError> limited;
    for (const HotKeyBinding& binding : bindings) limited.emplace_back(kind_, binding.key);
    return limited;
  }
  void unregisterAll() override {}
  std::vector<HotKey> registered() const override { return {}; }

 private:
  HotKeyError::Kind kind_;
};

TEST_F(RecorderRecording, ThroughThePortalTheBarStandsAsideWhileADisplayRecordsAndComesBack) {
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.recordsThroughPortal = true;
  env.hasTray = [] { return true; };
  env.openHotKeys = [] { return std::make_unique<FrontOnlyStubHotKeys>(); };
  controller = std::make_unique<RecorderController>(std::move(env));
  RecorderController& c = *controller;
  c.setModel(model.get());
  c.showBar();
  const auto barShown = [&] { return c.barPanel() && c.barPanel()->isVisible(); };
  ASSERT_TRUE(barShown());
  record();
  EXPECT_FALSE(barShown()) << "the bar would be in the portal's picture of the display";
  EXPECT_TRUE(c.barStandsAside());
  EXPECT_EQ(*model->messages().notice, std::nullopt) << "the shortcut notice would be recorded too";
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::paused(); }));
  EXPECT_TRUE(barShown()) << "back while paused, to resume or stop";
  // Known before the recording (no global-shortcuts portal): not told in an alert.
  EXPECT_EQ(*model->messages().notice, std::nullopt);
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  EXPECT_FALSE(barShown());
  parts->frames(clock, 1);
  c.stop();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  EXPECT_TRUE(barShown());
  EXPECT_FALSE(c.barStandsAside());
}

// Without a tray the bar stays in the portal's picture, where it is needed to stop; a modal
// notice would stand over it in every frame until OK. It comes once the recording is over.
TEST_F(RecorderRecording, ThroughThePortalWithoutATrayNoNoticeOpensWhileItRecords) {
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.recordsThroughPortal = true;
  env.hasTray = [] { return false; };
  env.openHotKeys = [] {
    return std::make_unique<FrontOnlyStubHotKeys>(HotKeyError::Kind::notGivenByDesktop);
  };
  controller = std::make_unique<RecorderController>(std::move(env));
  RecorderController& c = *controller;
  c.setModel(model.get());
  c.showBar();
  record();
  EXPECT_TRUE(c.barPanel()->isVisible());
  EXPECT_EQ(*model->messages().notice, std::nullopt) << "the shortcut notice would be recorded";
  parts->frames(clock, 1);
  c.stop();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  ASSERT_TRUE(model->messages().notice->has_value()) << "the held notice was lost";
  EXPECT_EQ((*model->messages().notice)->title, RecorderController::kShortcutNoticeTitle);
}

// GNOME's stream shows our windows, and its top bar has an indicator that ends the screen cast
// (which stops the recording): the bar leaves the screen once the countdown ends, having said on
// the launch's first countdown how to stop; the shortcuts' limit is no alert after the recording.
TEST_F(RecorderRecording, WhereTheDesktopsIndicatorStopsTheBarLeavesAndTheFirstCountdownSaysHow) {
  RecorderController& c = makePortalRecorder(3, [](RecorderEnvironment& env) {
    env.hasTray = [] { return false; };
    env.desktopStopsSharing = true;
    env.shortcutsOnlyWhileInFront = true;
    env.openHotKeys = [] { return std::make_unique<FrontOnlyStubHotKeys>(); };
  });
  c.showBar();
  const auto barShown = [&] { return c.barPanel() && c.barPanel()->isVisible(); };
  const auto streamOpened = [&] {
    std::lock_guard lock(parts->mutex);
    return parts->streamSettings.has_value();
  };
  for (const bool first : {true, false}) {
    {
      std::lock_guard lock(parts->mutex);
      parts->streamSettings.reset();
    }
    c.beginPicking(PickMode::display);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::countdown(3); }));
    const auto note = first ? std::optional<std::string>(RecorderBarState::kIndicatorStopNote) : std::nullopt;
    EXPECT_EQ(c.bar()->state().countdownNote, note) << "first " << first;
    clock.advanceSeconds(3);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
    EXPECT_FALSE(barShown()) << "the bar would be in GNOME's picture of the display";
    // The stream runs before its frames come and the stop is asked.
    ASSERT_TRUE(pump(streamOpened));
    parts->frames(clock, 1);
    c.stop();
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
    EXPECT_TRUE(barShown());
    EXPECT_EQ(*model->messages().notice, std::nullopt) << "an alert in front of the recording's result";
  }
}

TEST_F(RecorderRecording, OnX11TheBarStaysThroughARecording) {
  RecorderController& c = makeRecorder();
  c.showBar();
  record();
  EXPECT_TRUE(c.barPanel()->isVisible());
  EXPECT_FALSE(c.barStandsAside());
}

TEST_F(RecorderRecording, DeleteThenDeleteCancelsAndClearsTheAgentsName) {
  RecorderController& c = makeRecorder();
  record();
  model->recordingRoad().recordingStartedBy.set("Claude");
  c.setConfirmsDiscard(true);
  c.discard();
  EXPECT_FALSE(c.confirmsDiscard());
  ASSERT_TRUE(pump([&] {
    return *model->recordingRoad().captureState == CaptureState::idle() &&
           !*model->recordingRoad().recordingStartedBy;
  }));
}

TEST_F(RecorderRecording, ALateDeleteWhileFinishingCancelsNothing) {
  RecorderController& c = makeRecorder();
  record();
  // The state as the model shows it while the recording is being saved.
  model->recordingRoad().captureState.set(CaptureState::finishing());
  c.setConfirmsDiscard(true);
  c.discard();
  EXPECT_FALSE(c.confirmsDiscard());
  main.runPending();
  EXPECT_EQ(model->recordingRoad().capture()->state(), CaptureState::recording());
}

TEST_F(RecorderRecording, IdleClosesTheQuestionAndTheDevicesFollowTheState) {
  RecorderController& c = makeRecorder();
  c.showBar();
  EXPECT_TRUE(c.micLevel().isRunning());
  EXPECT_EQ(c.micLevel().deviceID(), std::nullopt);
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.microphoneDeviceID = "vsine"; });
  EXPECT_EQ(c.micLevel().deviceID(), "vsine");
  record();
  // The meter runs on while the microphone is recorded: the recording row shows its level.
  EXPECT_TRUE(c.micLevel().isRunning());
  EXPECT_EQ(c.micLevel().deviceID(), "vsine");
  // Nothing is recorded while paused: the meter rests.
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::paused(); }));
  EXPECT_FALSE(c.micLevel().isRunning());
  c.togglePause();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  EXPECT_TRUE(c.micLevel().isRunning());
  c.setConfirmsDiscard(true);
  c.discard();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  EXPECT_FALSE(c.confirmsDiscard());
  EXPECT_TRUE(c.micLevel().isRunning());
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = false; });
  EXPECT_FALSE(c.micLevel().isRunning());
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesMicrophone = true; });
  EXPECT_TRUE(c.micLevel().isRunning());
  c.hideBar();
  EXPECT_FALSE(c.micLevel().isRunning());
  c.syncDevices();
  EXPECT_FALSE(c.micLevel().isRunning());
}

TEST_F(RecorderRecording, TheCameraBubbleFollowsTheBarAndTheCameraSwitch) {
  statuses[Permission::camera] = PermissionStatus::granted;
  makeModel(recorderServices());
  RecorderEnvironment env = environment();
  env.makeCameraPreview = [this] {
    return std::make_unique<CameraPreview>(std::make_shared<TestPatternCameraDevices>(), main);
  };
  controller = std::make_unique<RecorderController>(std::move(env));
  RecorderController& c = *controller;
  c.setModel(model.get());
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = true; });
  // Not while the bar is hidden.
  EXPECT_EQ(c.cameraPanel(), nullptr);
  EXPECT_FALSE(c.camera()->isRunning());
  c.showBar();
  ASSERT_NE(c.cameraPanel(), nullptr);
  EXPECT_TRUE(c.cameraPanel()->isShown());
  EXPECT_TRUE(c.camera()->isRunning());
  // It stays up through a recording.
  record();
  EXPECT_TRUE(c.cameraPanel()->isShown());
  // Stopping keeps the bubble's place for the project.
  parts->frames(clock, 1);
  c.stop();
  ASSERT_TRUE(model->recordingRoad().recordConfig->cameraSetup);
  EXPECT_EQ(model->recordingRoad().recordConfig->cameraBubbleSide, 180);
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = false; });
  EXPECT_FALSE(c.cameraPanel()->isShown());
  EXPECT_FALSE(c.camera()->isRunning());
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.capturesCamera = true; });
  EXPECT_TRUE(c.cameraPanel()->isShown());
  c.hideBar();
  EXPECT_FALSE(c.cameraPanel()->isShown());
  EXPECT_FALSE(c.camera()->isRunning());
  c.syncDevices();
  EXPECT_FALSE(c.cameraPanel()->isShown());
}

class RecorderLaunch : public RecorderFixture {};

TEST_F(RecorderLaunch, WindowFrontAutostartAndAutostopRecordTheFrontWindowAndStop) {
  windowList = {editorWindow(), PickableWindow{5, "Other", "xterm", 0, RectF{0, 0, 300, 300}}};
  RecorderController& c = makeRecorder();
  model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.countdown = 0; });
  c.applyLaunchPick(
      std::vector<std::string>{"vexmara", "--pick", "window:front", "--autostart", "--autostop", "2"});
  EXPECT_EQ(c.selection(), Selection::window(editorWindow()));
  ASSERT_EQ(timers.nextDelay(), 0.8);
  ASSERT_TRUE(timers.runNext());
  EXPECT_EQ(activated, std::vector<std::uint32_t>{4242});
  // Polled every 0.1 s until the recording runs, then 2 s.
  while (timers.nextDelay() == 0.1) {
    pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); });
    timers.runNext();
  }
  ASSERT_EQ(*model->recordingRoad().captureState, CaptureState::recording());
  ASSERT_EQ(timers.nextDelay(), 2.0);
  parts->frames(clock, 1);
  timers.runNext();
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() != CaptureState::Kind::recording; }));
  EXPECT_FALSE(timers.runNext());
  // Only once a launch.
  c.applyLaunchPick(std::vector<std::string>{"vexmara", "--pick", "display", "--autostart"});
  EXPECT_FALSE(timers.nextDelay());
}

TEST_F(RecorderLaunch, AnAutostartThatStartsNothingNeverStopsALaterRecording) {
  RecorderController& c = makeRecorder();
  // window:front with no windows selects nothing.
  c.applyLaunchPick(
      std::vector<std::string>{"vexmara", "--pick", "window:front", "--autostart", "--autostop", "1"});
  EXPECT_EQ(c.selection(), std::nullopt);
  ASSERT_TRUE(timers.runNext());
  EXPECT_FALSE(timers.nextDelay());
  record();
  EXPECT_FALSE(timers.nextDelay());
}

TEST_F(RecorderLaunch, AnAreaUnderTheGivenLockOnTheFirstScreen) {
  RecorderController& c = makeRecorder();
  c.applyLaunchPick(std::vector<std::string>{"vexmara", "--pick", "area:0,0,1280,720", "--aspect", "16:9"});
  EXPECT_EQ(c.pickMode(), PickMode::area);
  EXPECT_EQ(c.aspectLock(), AspectLock::widescreen);
  EXPECT_EQ(defaults[RecorderController::kAspectLockKey], "widescreen");
  EXPECT_EQ(c.selection(), Selection::area(1, RectF{0, 0, 1280, 720}));
  EXPECT_FALSE(timers.nextDelay());
}

TEST_F(RecorderLaunch, AnAspectWithADisplayPickIsStoredAndBadPicksDoNothing) {
  RecorderController& c = makeRecorder();
  c.applyLaunchPick(std::vector<std::string>{"vexmara", "--pick", "display", "--aspect", "4:5"});
  EXPECT_EQ(defaults[RecorderController::kAspectLockKey], "portrait");
  RecorderController other(environment());
  other.setModel(model.get());
  other.applyLaunchPick(std::vector<std::string>{"vexmara", "--pick", "area:10,20,300", "--autostart"});
  EXPECT_EQ(other.pickMode(), PickMode::area);
  EXPECT_EQ(other.selection(), std::nullopt);
  other.setModel(nullptr);
}

class RecorderAgent : public RecorderFixture {};

TEST_F(RecorderAgent, ARegionWithACountdownShowsTheOutlineAndTheCountdownOnTheAskedScreen) {
  screenList.push_back(
      ScreenInfo{2, "Virtual-2", RectF{1920, 0, 1280, 1024}, RectF{1920, 56, 1280, 1024}, 1});
  RecorderController& c = makeRecorder();
  c.beginPicking(PickMode::window);
  c.startForAgent(CaptureTarget::region(1, RectF{100, 50, 400, 300}), AspectLock::vertical, 2);
  EXPECT_EQ(c.pickMode(), std::nullopt);
  EXPECT_EQ(model->recordingRoad().recordConfig->aspectLock, AspectLock::vertical);
  // No focus handed back for an agent's start.
  EXPECT_TRUE(activated.empty());
  const auto outline = shownPanels("Vexmara Outline");
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(static_cast<FloatingPanel*>(outline.front())->frame(), (RectF{96, 726, 408, 308}));
  ASSERT_TRUE(
      pump([&] { return model->recordingRoad().captureState->kind() == CaptureState::Kind::countdown; }));
  const auto countdown = shownPanels("Vexmara Countdown");
  ASSERT_EQ(countdown.size(), 1u);
  EXPECT_EQ(static_cast<FloatingPanel*>(countdown.front())->frame(), (RectF{1920, 0, 1280, 1024}));
  model->recordingRoad().startTask.get()->cancel();
  ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::idle(); }));
  EXPECT_TRUE(shownPanels("Vexmara Outline").empty());
  EXPECT_TRUE(shownPanels("Vexmara Countdown").empty());
}

class RecorderBarPanel : public RecorderFixture {};

TEST_F(RecorderBarPanel, ShownCentredAndLeftWhereItIsWhileVisible) {
  RecorderController& c = makeRecorder();
  c.showBar();
  QWidget* panel = c.barPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->windowTitle(), "Vexmara Recorder");
  const QRect free = panel->screen()->availableGeometry();
  EXPECT_NEAR(panel->geometry().center().x(), free.center().x(), 1);
  EXPECT_EQ(panel->geometry().bottom() + 1, free.bottom() + 1 - 28);
  // The panel fits the bar.
  EXPECT_EQ(panel->size(), c.bar()->sizeHint());
  panel->move(10, 10);
  c.showBar();
  EXPECT_EQ(panel->pos(), QPoint(10, 10));
  c.hideBar();
  EXPECT_FALSE(panel->isVisible());
  c.showBar();
  EXPECT_NE(panel->pos(), QPoint(10, 10));
}

TEST_F(RecorderBarPanel, KeepsItsCentreThroughManySizeChanges) {
  RecorderController& c = makeRecorder();
  c.showBar();
  c.hideBar();
  QWidget* panel = c.barPanel();
  // An odd width and an even one in turn: the centre falls between pixels for one of them.
  c.barContentSizeChanged(SizeF{301, 92});
  const QRect odd = panel->geometry();
  for (int i = 0; i < 10; ++i) {
    c.barContentSizeChanged(SizeF{200, 92});
    c.barContentSizeChanged(SizeF{301, 92});
  }
  EXPECT_EQ(panel->geometry(), odd);
  // Moved by someone else, it keeps its new place.
  panel->move(100, 50);
  c.barContentSizeChanged(SizeF{200, 92});
  c.barContentSizeChanged(SizeF{301, 92});
  EXPECT_EQ(panel->geometry(), QRect(100, 50, 301, 92));
}

TEST_F(RecorderBarPanel, ShownItMakesRoomForBothSizesAndFitsTheNewOneAfterTheSpring) {
  RecorderController& c = makeRecorder();
  c.showBar();
  QWidget* panel = c.barPanel();
  const QRect start = panel->geometry();
  const auto centre = [&] { return panel->geometry().x() * 2 + panel->geometry().width(); };
  const int startCentre = centre();
  // Narrower: the panel keeps its width while the bar's background shrinks inside it.
  c.barContentSizeChanged(SizeF{double(start.width() - 200), double(start.height())});
  EXPECT_EQ(panel->geometry(), start);
  EXPECT_TRUE(c.barIsMoving());
  QTRY_VERIFY(!c.barIsMoving());
  EXPECT_EQ(panel->width(), start.width() - 200);
  EXPECT_EQ(centre(), startCentre);
  EXPECT_EQ(panel->geometry().bottom(), start.bottom());
  // Wider: the room is there at once.
  c.barContentSizeChanged(SizeF{double(start.width() + 100), double(start.height())});
  EXPECT_EQ(panel->width(), start.width() + 100);
  EXPECT_EQ(centre(), startCentre);
  // A change on the way never shrinks it before the end.
  c.barContentSizeChanged(SizeF{double(start.width()), double(start.height())});
  EXPECT_EQ(panel->width(), start.width() + 100);
  QTRY_VERIFY(!c.barIsMoving());
  EXPECT_EQ(panel->geometry(), start);
}

}  // namespace
}  // namespace vx::RecorderControllerTests
