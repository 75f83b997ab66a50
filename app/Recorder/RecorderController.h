#pragma once
// The one object behind the recorder's floating interface: the recorder bar, the picking of a
// display, a window or a drawn area on one overlay per screen, the start of a recording from the
// pick (or from a launch argument or an agent), and the panels and global hot keys that go with
// the recording's states. Main thread only.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/Recorder/DeviceItemState.h"
#include "app/Recorder/LaunchPick.h"
#include "app/Recorder/PickableWindow.h"
#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"
#include "appmodel/Notice.h"
#include "appmodel/Observable.h"
#include "capture/CaptureState.h"
#include "capture/CaptureTarget.h"
#include "capture/Permission.h"
#include "core/Project/CameraShape.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/AspectLock.h"
#include "core/Util/RectF.h"
#include "platform/display/DesktopError.h"
#include "platform/display/ScreenPatch.h"

class QTimer;
class QWidget;

namespace vx {

class AppModel;
class BarTitles;
class CameraBubbleModel;
class CameraBubblePanel;
class CameraPreview;
class CountdownPanel;
class FloatingPanel;
class OutlinePanel;
class PanelWindows;
class SelectionOverlay;
class HotKeys;
class KeyMonitor;
class MainQueue;
class MicLevelMonitor;
class RecorderBar;

// What the controller asks of the desktop and the rest of the application. Tests put their own in
// place; RecorderEnvironment::system() is the running application's.
struct RecorderEnvironment {
  std::function<std::vector<ScreenInfo>()> screens;
  std::function<std::vector<PickableWindow>()> windows;
  // Global points.
  std::function<PointF()> pointer;
  // The window in front, by X window id, and giving the focus to one; releaseFocus lets it go to
  // whatever lies under the pointer.
  std::function<std::optional<std::uint32_t>()> activeWindow;
  std::function<void(std::uint32_t)> activate;
  std::function<void()> releaseFocus;
  // Whether a window id is one of this application's own windows.
  std::function<bool(std::uint32_t)> isOwnWindow;
  // Null when the desktop has no hot keys to give.
  std::function<std::unique_ptr<HotKeys>()> openHotKeys;
  std::function<std::unique_ptr<MicLevelMonitor>()> makeMicLevel;
  std::function<std::unique_ptr<CameraPreview>()> makeCameraPreview;
  // The application's main windows and its quit decision; the shell hands them to the shared
  // controller (setApplicationCalls), so they are empty until it does.
  std::function<void()> showMainWindow;
  std::function<void()> hideMainWindows;
  std::function<void()> quit;
  // Runs `task` on the main thread `seconds` from now (never blocking), unless `guard` has gone.
  std::function<void(QObject* guard, double seconds, std::function<void()> task)> after;
  std::function<std::vector<DeviceChoice>()> cameras;
  std::function<std::vector<DeviceChoice>()> microphones;
  std::function<void(Permission)> openSettings;
  // Asks for `permission`; `answered` runs on the main thread afterwards.
  std::function<void(Permission, std::function<void()> answered)> requestPermission;
  // Where the sound settings are installed.
  std::function<std::optional<std::filesystem::path>()> soundSettings;
  // The user's defaults ("recorder.aspectLock").
  std::function<std::optional<std::string>(const std::string& key)> readDefault;
  std::function<void(const std::string& key, const std::string& value)> writeDefault;
  // Starts a program by argument list, detached.
  std::function<void(const std::filesystem::path& program, std::span<const std::string> arguments)>
      startProgram;
  // The screen is recorded through the desktop portal (a Wayland session), whose stream of a
  // monitor shows our own windows too.
  bool recordsThroughPortal = false;
  // Whether the portal's dialog offers single windows; where it offers only whole screens the
  // Window item records the screen the dialog gives.
  std::function<bool()> portalOffersWindows = [] { return false; };
  // A tray host runs, whose menu can stop a recording while the bar is out of the way.
  std::function<bool()> hasTray = [] { return false; };
  // The desktop shows a control of its own that ends a screen cast (GNOME's screen-sharing
  // indicator in the top bar), whose end stops the recording as the bar's Stop does: the bar
  // can leave the screen while a display records.
  bool desktopStopsSharing = false;
  // The desktop has no global-shortcuts portal, so the shortcuts reach us only while one of our
  // windows is in front: known before any recording, and said on the bar rather than in a notice.
  bool shortcutsOnlyWhileInFront = false;
  // Returns once the display server has taken every change of our windows sent so far.
  std::function<void()> waitForDisplay;
  // Returns once a window (by X id) has the size asked of it, which a window manager gives in its
  // own time (false after a while without).
  std::function<bool(std::uint32_t window, int width, int height)> waitForWindowSize;

  static RecorderEnvironment system();
};

class RecorderController : public QObject {
  Q_OBJECT

 public:
  using PickMode = vx::PickMode;
  using Selection = vx::Selection;

  // Panels' sizes in points.
  static constexpr double kInitialBarWidth = 640;
  static constexpr double kInitialBarHeight = 100;
  static constexpr double kBarBottomMargin = 28;
  // A drawn area narrower or lower than this is not recorded.
  static constexpr double kMinimumAreaSide = 32;
  static constexpr double kReshapeMinimumSide = 16;
  static constexpr const char* kAspectLockKey = "recorder.aspectLock";
  static constexpr const char* kShortcutNoticeTitle = "Shortcut unavailable";
  // Faults of a recording that come this close after the first are told in one notice (the sound
  // server takes the microphone and the system audio with it).
  static constexpr double kFaultNoticeGatherSeconds = 0.3;

  // The one controller, made on first use on the main thread.
  static RecorderController& shared();

  // A controller of its own over `environment` (tests); the application uses shared().
  explicit RecorderController(RecorderEnvironment environment, QObject* parent = nullptr);
  ~RecorderController() override;

  // The model the recorder works with; set by the shell before the bar is first shown, and back to
  // null before the model goes.
  void setModel(AppModel* model);
  AppModel* model() const { return model_; }
  // The environment's showMainWindow, hideMainWindows and quit, as the shell has them.
  void setApplicationCalls(std::function<void()> showMainWindow, std::function<void()> hideMainWindows,
                           std::function<void()> quit);
  void showMainWindow() const;
  void quitApplication() const;

  // --- Observable state ---

  std::optional<PickMode> pickMode() const { return pickMode_; }
  const std::optional<Selection>& selection() const { return selection_; }
  void setSelection(std::optional<Selection> selection);
  AspectLock aspectLock() const { return aspectLock_; }
  // Stores the lock under "recorder.aspectLock" and reshapes a drawn area, when it changes.
  void setAspectLock(AspectLock lock);
  std::optional<std::uint32_t> hoveredScreen() const { return hoveredScreen_; }
  void setHoveredScreen(std::optional<std::uint32_t> screen);
  const std::optional<PickableWindow>& hoveredWindow() const { return hoveredWindow_; }
  void setHoveredWindow(std::optional<PickableWindow> window);
  const std::vector<ScreenInfo>& screens() const { return screens_; }
  const std::vector<PickableWindow>& windows() const { return windows_; }
  bool confirmsDiscard() const { return confirmsDiscard_; }
  // The Window item's road on this desktop: the portal's own window choice, where it has one.
  bool picksWindowsInPortal() const { return env_.recordsThroughPortal && env_.portalOffersWindows(); }
  // What the bar says of stopping (RecorderBarInputs): on the launch's first countdown only.
  bool saysHowToStop() const { return !howToStopSaid_; }
  bool stopsFromDesktopIndicator() const { return env_.recordsThroughPortal && env_.desktopStopsSharing; }
  bool shortcutsOnlyWhileInFront() const { return env_.shortcutsOnlyWhileInFront; }
  // The screen is recorded through the desktop portal, whose stream shows our own windows too.
  bool recordsThroughPortal() const { return env_.recordsThroughPortal; }
  void setConfirmsDiscard(bool confirms);
  MicLevelMonitor& micLevel() const { return *micLevel_; }
  double micLevelValue() const;

  // The picking as the overlays show it, and what they may change of it.
  PickingState pickingState() const;
  PickingActions pickingActions();

  // --- Picking ---

  // Starts picking in `mode`, or ends the picking when `mode` is already under way.
  void beginPicking(PickMode mode);
  // The frontmost offered window under a window-list point.
  std::optional<PickableWindow> window(PointF at) const;
  // The displays changed: a picking under way starts afresh on the new screens (a drawn area or a
  // picked window is dropped); nothing outside a picking.
  void displaysChanged();
  // Starts recording the selection; whether a start was asked of the model.
  bool startSelected();

  // --- Recording ---

  // Stops a running or paused recording.
  void stop();
  // Abandons the recording under way (countdown, recording or paused); nothing otherwise.
  void discard();
  // Pauses while recording, resumes while paused, otherwise nothing.
  void togglePause();
  // The reaction to each new capture state: hot keys, panels, the delete question, the devices.
  void captureStateChanged(CaptureState state);

  // --- The bar ---

  void showBar();
  // What opens the next bar's X connection (the launch's, opened while Qt started); used once.
  void setBarConnection(std::function<std::expected<PanelWindows, DesktopError>()> open);
  // The bar's captions laid out ahead of the bar (none: the bar lays them out itself).
  void setBarTitles(std::shared_ptr<const BarTitles> titles);
  std::shared_ptr<const BarTitles> barTitles() const { return barTitles_; }
  // Ends picking, hides the bar and the camera bubble and stops the live devices.
  void hideBar();
  // The bar's content size, reported by the bar; the panel grows and shrinks about its horizontal
  // centre with its bottom edge fixed: at once while hidden or where the bar takes its new size at
  // once (`springs` false); while shown it takes room for both sizes at once and fits the new one
  // when the bar's spring is over.
  void barContentSizeChanged(SizeF size, bool springs = true);
  // Whether the bar is hidden for the recording under way (RecorderBarStates::standsAside).
  bool barStandsAside() const { return barStandsAside_; }
  // Whether the bar's panel is still on its way to a new size.
  bool barIsMoving() const;
  // Matches camera preview, camera bubble and microphone meter to the situation.
  void syncDevices();
  // The bar's panel; null until the bar is first made.
  QWidget* barPanel() const;
  RecorderBar* bar() const { return bar_; }
  // Deletes the bar (the application ends); a later showBar() makes a new one.
  void releaseBar();

  // --- Launch and agents ---

  // "--pick", "--aspect", "--autostart" and "--autostop" of this instance's own launch; once.
  void applyLaunchPick();
  // The same over `arguments` (tests).
  void applyLaunchPick(std::span<const std::string> arguments);
  // A recording an agent asked for, with the countdown and outline but without picking.
  void startForAgent(const CaptureTarget& target, AspectLock aspect,
                     std::optional<std::uint32_t> countdownDisplay);

  // --- For the bar's items ---

  std::vector<DeviceChoice> cameras() const;
  std::vector<DeviceChoice> microphones() const;
  void openSettings(Permission permission) const;
  void requestPermission(Permission permission, std::function<void()> answered) const;
  std::optional<std::filesystem::path> soundSettings() const;
  void openSoundSettings() const;

  // The camera bubble's side, shape and scene, and their setters (the settings popover); each
  // change is stored for the next recording.
  double cameraSide() const;
  CameraShape cameraShape() const;
  SceneLayout cameraScene() const;
  void setCameraSide(double side);
  void setCameraShape(CameraShape shape);
  void setCameraScene(SceneLayout scene);

  // The bubble's side, shape and scene, taken from the record settings of the first model set.
  CameraBubbleModel& cameraBubble() const { return *cameraBubble_; }
  // The recording's panels, null until first shown (tests).
  CountdownPanel* countdownPanel() const { return countdown_.get(); }
  OutlinePanel* outlinePanel() const { return outline_.get(); }
  CameraBubblePanel* cameraPanel() const { return cameraPanel_.get(); }
  CameraPreview* camera() const { return camera_.get(); }
  // The overlays of the picking under way.
  std::vector<SelectionOverlay*> overlays() const;

  // The hot keys held now (tests).
  bool hasHotKeys() const;
  // The key monitor of the picking (tests hand it presses).
  KeyMonitor* keyMonitor() const { return keyMonitor_; }
  // Handles one key press while picking; true when consumed.
  bool handlePickingKey(std::optional<int> keyCode, bool commandHeld);

 signals:
  void barPanelChanged();
  void pickModeChanged();
  void selectionChanged();
  void aspectLockChanged();
  void hoveredScreenChanged();
  void hoveredWindowChanged();
  void screensChanged();
  void windowsChanged();
  void confirmsDiscardChanged();
  void micLevelChanged(double level);
  void cameraBubbleChanged();
  // Any of the picking's fields changed (pickingState()).
  void pickingChanged();

 private:
  void setPickMode(std::optional<PickMode> mode);
  void setScreens(std::vector<ScreenInfo> screens);
  void setWindows(std::vector<PickableWindow> windows);
  void cancelPicking();
  void tearDownOverlays();
  void keepPanelsAboveOverlays(bool keep);
  void installKeyMonitor();
  void observeScreens();
  void reshapeSelection();
  void makeBar();
  void placeBar();
  // Whether the bar's centre lies on one of the screens there are now.
  bool barIsOnAScreen() const;
  // Sets the bar panel's frame to `size` about its anchor.
  void placeBarFrame(SizeF size);
  void registerHotKeys();
  void unregisterHotKeys();
  void recordingFaultsChanged();
  void tellFaults();
  // Whether a notice now would be drawn into the recording's pictures.
  bool holdsNotices(const CaptureState& state) const;
  // Whether a recording can be stopped while the bar is off the screen: from the tray, or from
  // the desktop's own screen-sharing indicator.
  bool stopsWithoutBar() const;
  // Shows a notice now, or once nothing of ours is recorded.
  void tell(Notice notice);
  void runAutostart(LaunchPick pick);
  void waitForRecording(double stopDelay);
  // Hides the bar while it would be in the recording's picture, and brings it back afterwards.
  void followRecordingPresence(const CaptureState& state);
  // As the recording's first frame is due: puts our windows as they stand while recording (the
  // countdown gone, the bar on its recording row or aside) and returns once the display server has
  // taken that, with the bar's drawing where it stays; none where none of them was shown.
  std::optional<std::vector<ScreenPatch>> settleScreenForRecording();
  bool barIsShown() const;
  const ScreenInfo* screen(std::uint32_t id) const;

  // The panels of a recording; what they show is theirs. The countdown's screen is known when the
  // start is asked for, its panel shown only once the countdown runs: the desktop's sharing dialog
  // may come first.
  void countDownOn(std::optional<ScreenInfo> screen);
  void showCountdown();
  void hideCountdown();
  void showOutline(const RectF& rect, const ScreenInfo& screen);
  void hideOutline();
  void showCameraBubble();
  void hideCameraBubble();
  void rememberCameraSetup();
  void storeCameraSetup();
  bool cameraBubbleIsShown() const;
  void releasePanels();
  void makeCameraBubble();

  RecorderEnvironment env_;
  AppModel* model_ = nullptr;
  std::vector<Subscription> subscriptions_;

  std::optional<PickMode> pickMode_;
  std::optional<Selection> selection_;
  AspectLock aspectLock_ = AspectLock::free;
  std::optional<std::uint32_t> hoveredScreen_;
  std::optional<PickableWindow> hoveredWindow_;
  std::vector<ScreenInfo> screens_;
  std::vector<PickableWindow> windows_;
  bool confirmsDiscard_ = false;

  QPointer<FloatingPanel> barPanel_;
  std::function<std::expected<PanelWindows, DesktopError>()> barConnection_;
  std::shared_ptr<const BarTitles> barTitles_;
  RecorderBar* bar_ = nullptr;
  // The bar's size change under way: the size it fits at the end, and the anchor (horizontal
  // centre, bottom edge) it keeps, taken again when something else moves the panel meanwhile.
  QPointer<QTimer> barSettle_;
  SizeF barTo_{};
  double barCentre_ = 0, barBottom_ = 0;
  QRect barLastSet_;
  std::vector<QPointer<FloatingPanel>> overlayPanels_;
  std::vector<QPointer<SelectionOverlay>> overlays_;
  std::unique_ptr<CountdownPanel> countdown_;
  std::optional<ScreenInfo> countdownScreen_;
  std::unique_ptr<OutlinePanel> outline_;
  std::unique_ptr<CameraPreview> camera_;
  std::unique_ptr<CameraBubbleModel> cameraBubble_;
  std::unique_ptr<CameraBubblePanel> cameraPanel_;
  KeyMonitor* keyMonitor_ = nullptr;
  bool observesScreens_ = false;
  std::optional<std::uint32_t> previousApp_;

  std::unique_ptr<HotKeys> hotKeys_;
  bool hotKeysOpened_ = false;
  std::unique_ptr<MicLevelMonitor> micLevel_;

  bool launchPickApplied_ = false;
  bool shortcutNoticeShown_ = false;
  // Of the model's recording faults, how many a notice has told; whether a notice is gathering.
  std::size_t faultsTold_ = 0;
  bool faultNoticeDue_ = false;
  bool bubbleFromSettings_ = false;
  // Abandons a recording off the main thread; joined before the model changes.
  std::jthread discardThread_;
  // Counts the recordings that reached the recording state, so that a delayed stop stops only the
  // recording it waited for.
  std::uint64_t recordingSerial_ = 0;
  CaptureState lastState_;
  // What the recording under way records, as it was asked for; and whether the bar was hidden
  // for it (and so comes back), rather than by the user.
  std::optional<CaptureTarget> recordingTarget_;
  bool barStandsAside_ = false;
  // A recording of this launch got past its countdown, where the bar said how to stop it.
  bool howToStopSaid_ = false;
  // The shortcut notice of a recording whose picture would show it, told once it would not.
  std::optional<Notice> heldNotice_;
};

}  // namespace vx
