#include "app/Recorder/RecorderController.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubblePanel.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/CountdownPanel.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/KeyMonitor.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/PickingKeys.h"
#include "app/Recorder/RecorderBar.h"
#include "app/Recorder/RecorderBarState.h"
#include "app/Recorder/RecorderSettingsState.h"
#include "app/Recorder/RecordingFaultTexts.h"
#include "app/Recorder/RecordingPanelsState.h"
#include "app/Recorder/RectRules.h"
#include "app/Recorder/SelectionOverlay.h"
#include "app/Recorder/WindowPatch.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/RecordingRoad.h"
#include "capture/CaptureEngine.h"
#include "core/Util/RegionMath.h"
#include "platform/display/HotKeys.h"

namespace vx {

namespace {

bool isUnderWay(CaptureState state) {
  return state.kind() == CaptureState::Kind::recording || state.kind() == CaptureState::Kind::paused;
}

}  // namespace

RecorderController& RecorderController::shared() {
  // Never destroyed: the panels it holds are released by the shell before the application ends.
  static RecorderController* controller = new RecorderController(RecorderEnvironment::system());
  return *controller;
}

RecorderController::RecorderController(RecorderEnvironment environment, QObject* parent)
    : QObject(parent), env_(std::move(environment)) {
  if (env_.makeMicLevel) micLevel_ = env_.makeMicLevel();
  if (env_.makeCameraPreview) camera_ = env_.makeCameraPreview();
  makeCameraBubble();
  if (micLevel_) {
    micLevel_->setOnLevelChanged([this](double level) { emit micLevelChanged(level); });
  }
  // Every overlay shows each change of the picking.
  connect(this, &RecorderController::pickingChanged, this, [this] {
    const PickingState state = pickingState();
    for (const QPointer<SelectionOverlay>& overlay : overlays_) {
      if (overlay) overlay->setState(state);
    }
  });
}

std::vector<SelectionOverlay*> RecorderController::overlays() const {
  std::vector<SelectionOverlay*> shown;
  for (const QPointer<SelectionOverlay>& overlay : overlays_) {
    if (overlay) shown.push_back(overlay.data());
  }
  return shown;
}

RecorderController::~RecorderController() {
  if (discardThread_.joinable()) discardThread_.join();
  subscriptions_.clear();
  releaseBar();
}

void RecorderController::setModel(AppModel* model) {
  if (discardThread_.joinable()) discardThread_.join();
  subscriptions_.clear();
  if (model_) model_->recordingRoad().settleScreenForRecording.set({});
  model_ = model;
  lastState_ = CaptureState::idle();
  if (!model_) return;
  lastState_ = *model_->recordingRoad().captureState;
  if (!bubbleFromSettings_) {
    // The bubble starts from what the settings stored, once; it is kept for the process afterwards.
    bubbleFromSettings_ = true;
    if (!cameraPanel_) makeCameraBubble();
  }
  // The controller follows the capture state itself, so that hot keys and panels follow a
  // recording also while the bar was never made (a launch that opened a project).
  subscriptions_.push_back(model_->recordingRoad().captureState.subscribe(
      [this](const CaptureState& state) { captureStateChanged(state); }));
  subscriptions_.push_back(
      model_->recordingRoad().recordConfig.subscribe([this](const auto&) { syncDevices(); }));
  subscriptions_.push_back(
      model_->permissionReadings().permissionStatus.subscribe([this](const auto&) { syncDevices(); }));
  faultsTold_ = model_->recordingRoad().recordingFaults->size();
  subscriptions_.push_back(
      model_->recordingRoad().recordingFaults.subscribe([this](const auto&) { recordingFaultsChanged(); }));
  model_->recordingRoad().settleScreenForRecording.set([this] { return settleScreenForRecording(); });
}

void RecorderController::setApplicationCalls(std::function<void()> showMainWindow,
                                             std::function<void()> hideMainWindows,
                                             std::function<void()> quit) {
  env_.showMainWindow = std::move(showMainWindow);
  env_.hideMainWindows = std::move(hideMainWindows);
  env_.quit = std::move(quit);
}

void RecorderController::showMainWindow() const {
  if (env_.showMainWindow) env_.showMainWindow();
}

void RecorderController::quitApplication() const {
  if (env_.quit) env_.quit();
}

double RecorderController::micLevelValue() const { return micLevel_ ? micLevel_->level() : 0; }

// MARK: - Observable state

void RecorderController::setPickMode(std::optional<PickMode> mode) {
  if (pickMode_ == mode) return;
  pickMode_ = mode;
  emit pickModeChanged();
  emit pickingChanged();
}

void RecorderController::setSelection(std::optional<Selection> selection) {
  if (selection_ == selection) return;
  selection_ = std::move(selection);
  emit selectionChanged();
  emit pickingChanged();
}

void RecorderController::setAspectLock(AspectLock lock) {
  if (aspectLock_ == lock) return;
  aspectLock_ = lock;
  if (env_.writeDefault) env_.writeDefault(kAspectLockKey, std::string(rawValue(lock)));
  emit aspectLockChanged();
  emit pickingChanged();
  reshapeSelection();
}

void RecorderController::setHoveredScreen(std::optional<std::uint32_t> screen) {
  if (hoveredScreen_ == screen) return;
  hoveredScreen_ = screen;
  emit hoveredScreenChanged();
  emit pickingChanged();
}

void RecorderController::setHoveredWindow(std::optional<PickableWindow> window) {
  if (hoveredWindow_ == window) return;
  hoveredWindow_ = std::move(window);
  emit hoveredWindowChanged();
  emit pickingChanged();
}

void RecorderController::setScreens(std::vector<ScreenInfo> screens) {
  if (screens_ == screens) return;
  screens_ = std::move(screens);
  emit screensChanged();
}

void RecorderController::setWindows(std::vector<PickableWindow> windows) {
  if (windows_ == windows) return;
  windows_ = std::move(windows);
  emit windowsChanged();
}

void RecorderController::setConfirmsDiscard(bool confirms) {
  if (confirmsDiscard_ == confirms) return;
  confirmsDiscard_ = confirms;
  emit confirmsDiscardChanged();
}

const ScreenInfo* RecorderController::screen(std::uint32_t id) const {
  for (const ScreenInfo& s : screens_) {
    if (s.id == id) return &s;
  }
  return nullptr;
}

// MARK: - Picking

PickingState RecorderController::pickingState() const {
  std::optional<RectF> bar;
  if (barPanel_ && barPanel_->isVisible()) {
    const QRect g = barPanel_->geometry();
    bar = RectF{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
  }
  return PickingState{pickMode_, selection_, aspectLock_, hoveredScreen_, hoveredWindow_, bar};
}

PickingActions RecorderController::pickingActions() {
  QPointer<RecorderController> self(this);
  PickingActions actions;
  actions.setSelection = [self](std::optional<Selection> selection) {
    if (self) self->setSelection(std::move(selection));
  };
  actions.setHoveredScreen = [self](std::optional<std::uint32_t> screen) {
    if (self) self->setHoveredScreen(screen);
  };
  actions.setHoveredWindow = [self](std::optional<PickableWindow> window) {
    if (self) self->setHoveredWindow(std::move(window));
  };
  actions.setAspectLock = [self](AspectLock lock) {
    if (self) self->setAspectLock(lock);
  };
  actions.windowAt = [self](PointF at) { return self ? self->window(at) : std::nullopt; };
  actions.startSelected = [self] {
    if (self) self->startSelected();
  };
  return actions;
}

void RecorderController::beginPicking(PickMode mode) {
  if (!model_ || *model_->recordingRoad().captureState != CaptureState::idle()) return;
  if (pickMode_ == mode) {
    cancelPicking();
    return;
  }
  model_->permissionReadings().refreshPermissions();
  if (DeviceItems::statusOf(*model_->permissionReadings().permissionStatus, Permission::screenRecording) !=
      PermissionStatus::granted) {
    model_->showsOnboarding.set(true);
    if (env_.showMainWindow) env_.showMainWindow();
    return;
  }
  tearDownOverlays();
  if (!previousApp_ && env_.activeWindow) {
    const auto active = env_.activeWindow();
    if (active && !(env_.isOwnWindow && env_.isOwnWindow(*active))) previousApp_ = active;
  }
  if (env_.hideMainWindows) env_.hideMainWindows();
  setPickMode(mode);
  setScreens(env_.screens ? env_.screens() : std::vector<ScreenInfo>{});
  setWindows(mode == PickMode::window && env_.windows ? env_.windows() : std::vector<PickableWindow>{});
  if (mode == PickMode::area && env_.readDefault) {
    if (const auto stored = env_.readDefault(kAspectLockKey)) {
      if (const auto lock = enumFromRaw<AspectLock>(*stored)) setAspectLock(*lock);
    }
  }
  const PointF pointer = env_.pointer ? env_.pointer() : PointF{};
  const ScreenInfo* hovered = nullptr;
  for (const ScreenInfo& s : screens_) {
    if (RectRules::contains(s.frame, pointer)) {
      hovered = &s;
      break;
    }
  }
  if (!hovered && !screens_.empty()) hovered = &screens_.front();
  setHoveredScreen(hovered ? std::optional(hovered->id) : std::nullopt);
  setHoveredWindow(std::nullopt);
  if (mode == PickMode::window) {
    for (const ScreenInfo& s : screens_) {
      if (s.frame.x == 0 && s.frame.y == 0) {
        setHoveredWindow(window(PointF{pointer.x, s.frame.height - pointer.y}));
        break;
      }
    }
  }
  setSelection(mode == PickMode::display && hovered ? std::optional(Selection::display(hovered->id))
                                                    : std::nullopt);
  // Through the portal its own dialog chooses the display (or keeps the earlier choice) and the
  // window: no overlays of ours, the recording starts at once. A dialog that offers no windows
  // records the screen it offers.
  if (mode != PickMode::area && env_.recordsThroughPortal) {
    if (mode == PickMode::window)
      setSelection(picksWindowsInPortal() ? std::optional(Selection::chosenWindow())
                   : hovered              ? std::optional(Selection::display(hovered->id))
                                          : std::nullopt);
    if (!startSelected()) cancelPicking();
    return;
  }
  for (const ScreenInfo& s : screens_) {
    auto* panel = new FloatingPanel(FloatingPanel::kOverlayLevel, false);
    panel->setWindowTitle(QStringLiteral("Vexmara Picker"));
    auto* overlay = new SelectionOverlay(s, pickingActions());
    overlay->setState(pickingState());
    panel->setContent(overlay);
    overlays_.emplace_back(overlay);
    panel->setFrame(s.frame);
    panel->orderFront();
    overlayPanels_.emplace_back(panel);
  }
  if (!overlayPanels_.empty() && overlayPanels_.front()) overlayPanels_.front()->makeKey();
  keepPanelsAboveOverlays(true);
  installKeyMonitor();
  observeScreens();
}

void RecorderController::cancelPicking() {
  setPickMode(std::nullopt);
  setSelection(std::nullopt);
  setHoveredWindow(std::nullopt);
  tearDownOverlays();
  if (previousApp_) {
    if (env_.activate) env_.activate(*previousApp_);
    previousApp_.reset();
  }
}

void RecorderController::keepPanelsAboveOverlays(bool keep) {
  FloatingPanel* bar = barPanel_.data();
  if (!bar) return;
  // A window manager raises the overlay it gives the focus to over everything of its layer; the bar
  // stays above the overlay of its own screen, as without one.
  FloatingPanel* under = nullptr;
  for (const QPointer<FloatingPanel>& overlay : overlayPanels_) {
    if (keep && overlay && overlay->geometry().contains(bar->geometry().center())) under = overlay.data();
  }
  if (keep && !under) return;
  bar->stayAbove(under);
}

void RecorderController::tearDownOverlays() {
  if (!overlayPanels_.empty()) keepPanelsAboveOverlays(false);
  for (QPointer<FloatingPanel>& panel : overlayPanels_) {
    if (!panel) continue;
    panel->orderOut();
    panel->deleteLater();
  }
  overlayPanels_.clear();
  overlays_.clear();
  delete keyMonitor_;
  keyMonitor_ = nullptr;
}

void RecorderController::installKeyMonitor() {
  if (keyMonitor_) return;
  QPointer<RecorderController> self(this);
  keyMonitor_ = new KeyMonitor([self](std::optional<int> keyCode, bool commandHeld) {
    return self ? self->handlePickingKey(keyCode, commandHeld) : false;
  });
}

bool RecorderController::handlePickingKey(std::optional<int> keyCode, bool commandHeld) {
  const PickingKeys::Outcome outcome = PickingKeys::outcome(pickMode_, keyCode, commandHeld);
  switch (outcome.action) {
    case PickingKeys::Outcome::Action::passOn:
      return false;
    case PickingKeys::Outcome::Action::start:
      startSelected();
      return true;
    case PickingKeys::Outcome::Action::cancel:
      cancelPicking();
      return true;
    case PickingKeys::Outcome::Action::chooseLock:
      setAspectLock(outcome.lock);
      return true;
  }
  return false;
}

void RecorderController::observeScreens() {
  if (observesScreens_ || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  observesScreens_ = true;
  const auto changed = [this] {
    // Queued, so that Qt's screens are settled when the picking is built again.
    QTimer::singleShot(0, this, [this] { displaysChanged(); });
  };
  const auto watch = [this, changed](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, changed);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
    watch(screen);
    changed();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, changed);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
}

void RecorderController::displaysChanged() {
  // A window whose display went away or shrank under it is brought back by the system on some
  // desktops only; a panel of ours stays where it was, out of sight, with no way to reach it.
  if (barIsShown() && !barIsOnAScreen()) placeBar();
  if (!pickMode_) return;
  const PickMode mode = *pickMode_;
  setPickMode(std::nullopt);
  beginPicking(mode);
}

void RecorderController::reshapeSelection() {
  if (!selection_) return;
  const Selection::Area* area = selection_->asArea();
  if (!area) return;
  const ScreenInfo* s = screen(area->id);
  if (!s) return;
  setSelection(Selection::area(
      area->id, RegionMath::reshape(area->rect, aspectLock_, RectF{0, 0, s->frame.width, s->frame.height},
                                    kReshapeMinimumSide)));
}

std::optional<PickableWindow> RecorderController::window(PointF at) const {
  for (const PickableWindow& w : windows_) {
    if (RectRules::contains(w.rect, at)) return w;
  }
  return std::nullopt;
}

bool RecorderController::startSelected() {
  if (!selection_ || !model_) return false;
  const Selection selection = *selection_;
  model_->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.aspectLock = AspectLock::free; });
  if (model_->recordingRoad().recordConfig->capturesCamera && cameraBubbleIsShown()) rememberCameraSetup();

  CaptureTarget target;
  std::optional<std::uint32_t> bringForward;
  std::optional<std::pair<RectF, ScreenInfo>> outline;
  if (const auto* display = selection.asDisplay()) {
    target = CaptureTarget::display(display->id);
    bringForward = previousApp_;
  } else if (selection.isChosenWindow()) {
    target = CaptureTarget::chosenWindow();
    bringForward = previousApp_;
  } else if (const auto* picked = selection.asWindow()) {
    target = CaptureTarget::window(picked->window.id);
    // By the window itself: a client's _NET_WM_PID may be missing or forged.
    bringForward = picked->window.id;
  } else {
    const auto* area = selection.asArea();
    if (area->rect.width < kMinimumAreaSide || area->rect.height < kMinimumAreaSide) return false;
    const ScreenInfo* s = screen(area->id);
    const RectF aligned = RegionMath::aligned(area->rect, s ? s->scale : 2);
    const AspectLock lock = aspectLock_;
    model_->recordingRoad().recordConfig.modify(
        [lock](RecordSettings& settings) { settings.aspectLock = lock; });
    target = CaptureTarget::region(area->id, aligned);
    if (s) outline.emplace(aligned, *s);
    bringForward = previousApp_;
  }
  const std::optional<ScreenInfo> countdownOn = RecordingPanels::countdownScreen(selection, screens_);

  setPickMode(std::nullopt);
  setSelection(std::nullopt);
  tearDownOverlays();
  if (bringForward) {
    if (env_.activate) env_.activate(*bringForward);
  } else if (env_.releaseFocus) {
    env_.releaseFocus();
  }
  previousApp_.reset();
  if (outline && RecordingPanels::showsOutline(outline->first, outline->second, env_.recordsThroughPortal))
    showOutline(outline->first, outline->second);
  countDownOn(model_->recordingRoad().recordConfig->countdown >= 1 ? countdownOn : std::nullopt);
  const bool accepted = *model_->recordingRoad().captureState == CaptureState::idle() &&
                        !model_->recordingRoad().startTask.get();
  if (accepted) recordingTarget_ = target;
  model_->recordingRoad().beginRecording(target);
  return accepted;
}

// MARK: - Recording

void RecorderController::stop() {
  if (!model_ || !isUnderWay(*model_->recordingRoad().captureState)) return;
  setConfirmsDiscard(false);
  if (model_->recordingRoad().recordConfig->capturesCamera && cameraBubbleIsShown()) rememberCameraSetup();
  model_->recordingRoad().stopRecording();
}

void RecorderController::discard() {
  setConfirmsDiscard(false);
  if (!model_ || !model_->recordingRoad().capture()) return;
  // A late Delete while the recording is being saved must not cancel it.
  const CaptureState::Kind kind = model_->recordingRoad().captureState->kind();
  if (kind != CaptureState::Kind::countdown && kind != CaptureState::Kind::recording &&
      kind != CaptureState::Kind::paused) {
    return;
  }
  if (discardThread_.joinable()) discardThread_.join();
  CaptureEngine* engine = model_->recordingRoad().capture();
  AppModel* model = model_;
  // Back on the main thread through the model's own queue, only while the model exists.
  discardThread_ = std::jthread([engine, model, toMain = model_->mainHandoff()] {
    engine->cancel();
    toMain([model] { model->recordingRoad().recordingStartedBy.set(std::nullopt); });
  });
}

void RecorderController::togglePause() {
  if (!model_ || !model_->recordingRoad().capture()) return;
  const CaptureState state = *model_->recordingRoad().captureState;
  if (state == CaptureState::recording()) {
    model_->recordingRoad().capture()->pause();
  } else if (state == CaptureState::paused()) {
    model_->recordingRoad().capture()->resume();
  }
}

void RecorderController::captureStateChanged(CaptureState state) {
  const CaptureState before = std::exchange(lastState_, state);
  switch (state.kind()) {
    case CaptureState::Kind::countdown:
      // The first number, after the desktop's dialog where there is one.
      if (before.kind() != CaptureState::Kind::countdown) showCountdown();
      break;
    case CaptureState::Kind::recording:
    case CaptureState::Kind::paused:
      if (!isUnderWay(before)) ++recordingSerial_;
      howToStopSaid_ = true;
      registerHotKeys();
      hideCountdown();
      countdownScreen_.reset();
      break;
    case CaptureState::Kind::finishing:
      unregisterHotKeys();
      hideOutline();
      break;
    case CaptureState::Kind::idle:
      unregisterHotKeys();
      hideCountdown();
      if (before != CaptureState::idle()) countdownScreen_.reset();
      hideOutline();
      setConfirmsDiscard(false);
      shortcutNoticeShown_ = false;
      recordingTarget_.reset();
      break;
  }
  followRecordingPresence(state);
  syncDevices();
}

void RecorderController::followRecordingPresence(const CaptureState& state) {
  const bool aside =
      RecorderBarStates::standsAside(state, recordingTarget_, env_.recordsThroughPortal, stopsWithoutBar());
  if (aside && !barStandsAside_ && barIsShown()) {
    barStandsAside_ = true;
    barPanel_->orderOut();
  } else if (!aside && barStandsAside_) {
    barStandsAside_ = false;
    if (barPanel_) barPanel_->orderFront();
  }
  if (!holdsNotices(state) && heldNotice_ && model_)
    model_->messages().notice.set(*std::exchange(heldNotice_, std::nullopt));
}

std::optional<std::vector<ScreenPatch>> RecorderController::settleScreenForRecording() {
  const bool countdownShown = countdown_ && countdown_->isShown();
  const bool barShown = barIsShown();
  hideCountdown();
  // A bar that stands aside while the recording runs goes now too, out of the same pictures.
  followRecordingPresence(CaptureState::recording());
  if (!countdownShown && !barShown) return std::nullopt;
  std::vector<ScreenPatch> drawn;
  if (barIsShown()) {
    // The panel has been fitted to the recording's row; a window manager gives it that size in its
    // own time, and the row drawn before then is cut at the old one.
    if (env_.waitForWindowSize && barPanel_->testAttribute(Qt::WA_WState_Created))
      (void)env_.waitForWindowSize(static_cast<std::uint32_t>(barPanel_->winId()), barPanel_->width(),
                                   barPanel_->height());
    // Drawn now rather than at the next turn of the event loop.
    barPanel_->repaint();
    // A desktop may show a window at its new place before its new drawing (XWayland hands that to
    // the compositor in its own time): the first frame waits for the drawing too.
    drawn.push_back(windowPatch(*barPanel_));
  }
  if (env_.waitForDisplay) env_.waitForDisplay();
  return drawn;
}

void RecorderController::registerHotKeys() {
  if (!hotKeysOpened_) {
    hotKeysOpened_ = true;
    if (env_.openHotKeys) hotKeys_ = env_.openHotKeys();
  }
  if (!hotKeys_) return;
  QPointer<RecorderController> self(this);
  auto refused = hotKeys_->registerBindings({
      {HotKey::two,
       [self] {
         if (self) self->stop();
       }},
      {HotKey::one,
       [self] {
         if (self) self->togglePause();
       }},
  });
  if (!refused || shortcutNoticeShown_ || !model_) return;
  // A desktop without global shortcuts gives them only while our window is in front: the bar said
  // so before the first recording, and a notice after each would stand in front of its result.
  std::erase_if(*refused,
                [](const HotKeyError& error) { return error.kind() == HotKeyError::Kind::onlyWhileInFront; });
  if (refused->empty()) return;
  // Told once a recording: the shortcuts are taken again at every pause and resume.
  shortcutNoticeShown_ = true;
  const std::string message = HotKeyRefusals::notice(*refused);
  tell(Notice{kShortcutNoticeTitle, message});
}

bool RecorderController::holdsNotices(const CaptureState& state) const {
  // A portal's stream cannot leave our windows out: a modal notice would be in the picture (and
  // take the focus from the person's application) until they pressed OK.
  const bool inPicture = env_.recordsThroughPortal && (state.kind() == CaptureState::Kind::recording ||
                                                       state.kind() == CaptureState::Kind::countdown);
  return inPicture || RecorderBarStates::standsAside(state, recordingTarget_, env_.recordsThroughPortal,
                                                     stopsWithoutBar());
}

bool RecorderController::stopsWithoutBar() const { return env_.hasTray() || stopsFromDesktopIndicator(); }

void RecorderController::tell(Notice notice) {
  if (!model_) return;
  // It waits until nothing of ours is recorded (the bar back, or the recording over); the first
  // held is kept, the bar saying what the later ones would.
  if (holdsNotices(lastState_)) {
    if (!heldNotice_) heldNotice_ = std::move(notice);
    return;
  }
  model_->messages().notice.set(std::move(notice));
}

void RecorderController::recordingFaultsChanged() {
  if (!model_) return;
  // A new recording begins with none told.
  if (model_->recordingRoad().recordingFaults->size() < faultsTold_) faultsTold_ = 0;
  if (model_->recordingRoad().recordingFaults->size() == faultsTold_ || faultNoticeDue_) return;
  if (!env_.after) return tellFaults();
  faultNoticeDue_ = true;
  env_.after(this, kFaultNoticeGatherSeconds, [this] {
    faultNoticeDue_ = false;
    tellFaults();
  });
}

void RecorderController::tellFaults() {
  if (!model_) return;
  const std::vector<RecordingFault>& faults = *model_->recordingRoad().recordingFaults;
  if (faultsTold_ >= faults.size()) return;
  std::vector<RecordingFault> fresh(faults.begin() + static_cast<std::ptrdiff_t>(faultsTold_), faults.end());
  faultsTold_ = faults.size();
  const auto say = [this, fresh] {
    const bool kept = *model_->recordingRoad().faultKeptForRecovery;
    if (auto notice = RecordingFaultTexts::notice(fresh, kept)) tell(std::move(*notice));
  };
  // A fault that ends the recording is told once its stop is over, with what became of the
  // recording: one alert, not the fault's and then the stop's.
  if (std::ranges::none_of(fresh, &RecordingFault::endsRecording)) return say();
  QPointer<RecorderController> self(this);
  model_->recordingRoad().afterStop([self, say] {
    if (self && self->model_) say();
  });
}

void RecorderController::unregisterHotKeys() {
  if (hotKeys_) hotKeys_->unregisterAll();
}

bool RecorderController::hasHotKeys() const { return hotKeys_ && !hotKeys_->registered().empty(); }

// MARK: - The bar

void RecorderController::makeBar() {
  auto* panel = new FloatingPanel(FloatingPanel::kBarLevel, false);
  if (barConnection_) panel->setConnectionOpener(std::exchange(barConnection_, nullptr));
  panel->setWindowTitle(QStringLiteral("Vexmara Recorder"));
  panel->resize(static_cast<int>(kInitialBarWidth), static_cast<int>(kInitialBarHeight));
  bar_ = new RecorderBar(*this);
  panel->setContent(bar_);
  // Without a compositing manager only the bar's background is shown, never its clear margin.
  panel->setOpaqueShape([bar = bar_](QSize) { return bar->opaqueRegion(); });
  panel->setKeepsContentCentred(true);
  connect(bar_, &RecorderBar::backgroundChanged, panel, &FloatingPanel::refreshShape);
  barPanel_ = panel;
  emit barPanelChanged();
  observeScreens();
}

bool RecorderController::barIsOnAScreen() const {
  if (!barPanel_) return false;
  const QPoint centre = barPanel_->geometry().center();
  const QList<QScreen*> screens = QGuiApplication::screens();
  return std::ranges::any_of(screens,
                             [&](const QScreen* screen) { return screen->geometry().contains(centre); });
}

void RecorderController::placeBar() {
  FloatingPanel* panel = barPanel_.data();
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen || !panel) return;
  const QRect free = screen->availableGeometry();
  panel->move(free.center().x() + 1 - panel->width() / 2,
              free.bottom() + 1 - static_cast<int>(kBarBottomMargin) - panel->height());
}

void RecorderController::setBarConnection(std::function<std::expected<PanelWindows, DesktopError>()> open) {
  barConnection_ = std::move(open);
}

void RecorderController::setBarTitles(std::shared_ptr<const BarTitles> titles) {
  barTitles_ = std::move(titles);
}

bool RecorderController::barIsShown() const { return barPanel_ && barPanel_->isShown(); }

void RecorderController::showBar() {
  barStandsAside_ = false;
  if (!barPanel_) makeBar();
  if (!barPanel_->isShown()) {
    // Sized while hidden, so it appears at its size where it belongs.
    if (bar_) bar_->reportSize();
    placeBar();
  }
  barPanel_->orderFront();
  if (bar_) bar_->reportSize();
  syncDevices();
}

void RecorderController::hideBar() {
  barStandsAside_ = false;
  cancelPicking();
  if (barPanel_) barPanel_->orderOut();
  hideCameraBubble();
  if (camera_) camera_->stop();
  if (micLevel_) micLevel_->stop();
}

void RecorderController::barContentSizeChanged(SizeF size, bool springs) {
  if (!barPanel_) return;
  const QRect g = barPanel_->geometry();
  const bool moving = barIsMoving();
  // While the bar moves to a new size, the size it heads for is the one to compare with.
  const RectF aimed =
      moving ? RectF{barCentre_ - barTo_.width / 2, barBottom_ - barTo_.height, barTo_.width, barTo_.height}
             : RectF{double(g.x()), double(g.y()), double(g.width()), double(g.height())};
  const auto fitted = RecorderBarStates::fittedFrame(aimed, size);
  if (!fitted) return;
  barTo_ = SizeF{fitted->width, fitted->height};
  if (!barIsShown() || !springs) {
    if (barSettle_) barSettle_->stop();
    return placeBarFrame(barTo_);
  }
  // The bar draws its background moving to the new size on its spring: the panel makes room for
  // both sizes at once and fits the new one when that is over. A window resized on every step
  // of the spring would be drawn torn, its contents a step behind its frame.
  placeBarFrame(
      SizeF{std::max(double(g.width()), barTo_.width), std::max(double(g.height()), barTo_.height)});
  if (!barSettle_) {
    barSettle_ = new QTimer(this);
    barSettle_->setSingleShot(true);
    barSettle_->setInterval(static_cast<int>(std::lround(RecorderBarStates::kBarSpringSeconds * 1000)));
    connect(barSettle_, &QTimer::timeout, this, [this] {
      if (barPanel_) placeBarFrame(barTo_);
    });
  }
  barSettle_->start();
}

void RecorderController::placeBarFrame(SizeF size) {
  const QRect now = barPanel_->geometry();
  // The centre is kept to the half point while only the bar resizes the panel: taken again from
  // the panel's whole-pixel frame at each change, it would creep half a pixel at a time.
  if (now != barLastSet_) {
    barCentre_ = now.x() + now.width() / 2.0;
    barBottom_ = now.y() + now.height();
  }
  const int w = static_cast<int>(std::lround(size.width));
  const int h = static_cast<int>(std::lround(size.height));
  barLastSet_ = QRect(static_cast<int>(std::lround(barCentre_ - w / 2.0)),
                      static_cast<int>(std::lround(barBottom_)) - h, w, h);
  barPanel_->setGeometry(barLastSet_);
}

bool RecorderController::barIsMoving() const { return barSettle_ && barSettle_->isActive(); }

QWidget* RecorderController::barPanel() const { return barPanel_.data(); }

void RecorderController::releaseBar() {
  tearDownOverlays();
  unregisterHotKeys();
  if (micLevel_) micLevel_->stop();
  if (camera_) camera_->stop();
  releasePanels();
  if (!barPanel_) return;
  delete barPanel_.data();
  bar_ = nullptr;
  emit barPanelChanged();
}

void RecorderController::syncDevices() {
  if (!model_) return;
  const bool shown = barIsShown();
  const RecordSettings& config = *model_->recordingRoad().recordConfig;
  const auto& statuses = *model_->permissionReadings().permissionStatus;
  if (shown && config.capturesCamera &&
      DeviceItems::statusOf(statuses, Permission::camera) == PermissionStatus::granted) {
    if (camera_) camera_->start(config.cameraDeviceID);
    showCameraBubble();
  } else {
    if (camera_) camera_->stop();
    hideCameraBubble();
  }
  if (!micLevel_) return;
  // The meter shows on the idle row and, while the microphone is recorded, on the recording row.
  const CaptureState::Kind kind = model_->recordingRoad().captureState->kind();
  const bool hears = kind == CaptureState::Kind::idle || kind == CaptureState::Kind::recording;
  if (shown && hears && config.capturesMicrophone &&
      DeviceItems::statusOf(statuses, Permission::microphone) == PermissionStatus::granted) {
    micLevel_->start(config.microphoneDeviceID);
  } else {
    micLevel_->stop();
  }
}

// MARK: - Launch and agents

void RecorderController::applyLaunchPick() {
  std::vector<std::string> arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdString());
  applyLaunchPick(arguments);
}

void RecorderController::applyLaunchPick(std::span<const std::string> arguments) {
  // Only this instance's own launch: a second launch's arguments never come here.
  if (launchPickApplied_) return;
  launchPickApplied_ = true;
  const auto pick = LaunchPicks::parse(arguments);
  if (!pick) return;
  beginPicking(pick->kind);
  if (!pickMode_) {
    // Handed to the portal's dialog, the recording is starting already; only the stop is left.
    if (pick->autostart && pick->autostopSeconds) waitForRecording(*pick->autostopSeconds);
    return;
  }
  if (pick->aspect) setAspectLock(*pick->aspect);
  if (pick->kind == PickMode::area && !screens_.empty()) {
    if (const auto area = pick->area()) {
      const ScreenInfo& first = screens_.front();
      setSelection(Selection::area(
          first.id,
          RegionMath::selection(PointF{area->x, area->y}, PointF{area->maxX(), area->maxY()}, aspectLock_,
                                RectF{0, 0, first.frame.width, first.frame.height}, kReshapeMinimumSide)));
    }
  } else if (pick->picksFrontWindow() && !windows_.empty()) {
    setSelection(Selection::window(windows_.front()));
  }
  if (pick->autostart) runAutostart(*pick);
}

void RecorderController::runAutostart(LaunchPick pick) {
  if (!env_.after) return;
  env_.after(this, LaunchPick::kAutostartDelaySeconds, [this, stopDelay = pick.autostopSeconds] {
    const bool started = startSelected();
    // Only the recording this start began is stopped; a start that began nothing ends the task.
    if (started && stopDelay) waitForRecording(*stopDelay);
  });
}

void RecorderController::waitForRecording(double stopDelay) {
  if (!model_ || !env_.after) return;
  const CaptureState state = *model_->recordingRoad().captureState;
  if (state == CaptureState::recording()) {
    env_.after(this, stopDelay, [this, serial = recordingSerial_] {
      if (serial == recordingSerial_) stop();
    });
    return;
  }
  // The start failed or was cancelled before the recording ran: nothing to stop.
  if (state == CaptureState::idle() && !model_->recordingRoad().startTask.get()) return;
  env_.after(this, LaunchPick::kAutostopPollSeconds, [this, stopDelay] { waitForRecording(stopDelay); });
}

void RecorderController::startForAgent(const CaptureTarget& target, AspectLock aspect,
                                       std::optional<std::uint32_t> countdownDisplay) {
  if (!model_) return;
  model_->recordingRoad().recordConfig.modify([aspect](RecordSettings& s) { s.aspectLock = aspect; });
  if (pickMode_) setPickMode(std::nullopt);
  setSelection(std::nullopt);
  tearDownOverlays();
  setScreens(env_.screens ? env_.screens() : std::vector<ScreenInfo>{});
  if (const auto* region = std::get_if<CaptureTarget::Region>(&target.value)) {
    const ScreenInfo* s = screen(region->displayID);
    if (s && RecordingPanels::showsOutline(region->rect, *s, env_.recordsThroughPortal))
      showOutline(region->rect, *s);
  }
  std::optional<ScreenInfo> countdownOn;
  if (model_->recordingRoad().recordConfig->countdown > 0) {
    const ScreenInfo* on = countdownDisplay ? screen(*countdownDisplay) : nullptr;
    if (!on && !screens_.empty()) on = &screens_.front();
    if (on) countdownOn = *on;
  }
  countDownOn(countdownOn);
  if (*model_->recordingRoad().captureState == CaptureState::idle() &&
      !model_->recordingRoad().startTask.get())
    recordingTarget_ = target;
  // The person beside the agent sees the recording it started, with its name and the stop, even
  // when the bar was put away for the editor.
  if (!barIsShown()) showBar();
  model_->recordingRoad().beginRecording(target);
}

// MARK: - For the bar's items

std::vector<DeviceChoice> RecorderController::cameras() const {
  return env_.cameras ? env_.cameras() : std::vector<DeviceChoice>{};
}

std::vector<DeviceChoice> RecorderController::microphones() const {
  return env_.microphones ? env_.microphones() : std::vector<DeviceChoice>{};
}

void RecorderController::openSettings(Permission permission) const {
  if (env_.openSettings) env_.openSettings(permission);
}

void RecorderController::requestPermission(Permission permission, std::function<void()> answered) const {
  if (!env_.requestPermission) return;
  AppModel* model = model_;
  QPointer<const RecorderController> self(this);
  env_.requestPermission(permission, [self, model, answered = std::move(answered)] {
    if (!self || self->model_ != model || !model) return;
    model->permissionReadings().refreshPermissions();
    if (answered) answered();
  });
}

std::optional<std::filesystem::path> RecorderController::soundSettings() const {
  return env_.soundSettings ? env_.soundSettings() : std::nullopt;
}

void RecorderController::openSoundSettings() const {
  const auto program = soundSettings();
  if (!program || !env_.startProgram) return;
  env_.startProgram(*program, RecorderSettings::soundSettingsArguments());
}

}  // namespace vx
