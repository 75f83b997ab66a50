#include "app/Shell/AppDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "app/Agent/MCPHost.h"
#include "app/DesignSystem/Alerter.h"
#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Recorder/RecorderController.h"
#include "app/Shell/CommandLine.h"
#include "app/Shell/QuitDecision.h"
#include "app/Shell/WindowRaising.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"

namespace vx {

namespace {
AppDelegate* sharedDelegate = nullptr;
// A window this low is no main window to bring forward (a collapsed or half-made one).
constexpr int kShowableHeight = 100;
// How long a quit without questions waits for the last write.
constexpr std::chrono::seconds kQuietQuitLimit{10};
}  // namespace

AppDelegate::AppDelegate(AppModel& model, QObject* parent, Alerter* alerter)
    : QObject(parent),
      model_(model),
      alerter_(alerter),
      exit_([](int code) { QCoreApplication::exit(code); }) {
  if (!alerter_) {
    ownAlerter_ = std::make_unique<MessageBoxAlerter>();
    alerter_ = ownAlerter_.get();
  }
  sharedDelegate = this;
  // Closing the last window leaves the application, its tray icon and its bar running.
  if (qApp) qApp->setQuitOnLastWindowClosed(false);
}

AppDelegate::~AppDelegate() {
  if (sharedDelegate != this) return;
  sharedDelegate = nullptr;
  // The stored action opens windows of the application that is ending.
  openMainWindow = nullptr;
}

AppDelegate* AppDelegate::shared() { return sharedDelegate; }

void AppDelegate::requestQuit() {
  if (sharedDelegate) sharedDelegate->quit();
}

void AppDelegate::showMainWindow() {
  if (sharedDelegate) sharedDelegate->showFirstMainWindow();
}

void AppDelegate::hideMainWindows() {
  if (!sharedDelegate) return;
  for (QWidget* window : sharedDelegate->mainWindows()) window->hide();
}

void AppDelegate::setMainWindowMaker(std::function<QWidget*()> maker) { makeMainWindow_ = std::move(maker); }

void AppDelegate::setExit(std::function<void(int)> exit) { exit_ = std::move(exit); }

void AppDelegate::registerMainWindow(QWidget* window) { mainWindows_.emplace_back(window); }

std::vector<QWidget*> AppDelegate::mainWindows() const {
  std::vector<QWidget*> windows;
  for (const QPointer<QWidget>& window : mainWindows_) {
    if (window) windows.push_back(window.data());
  }
  return windows;
}

void AppDelegate::showFirstMainWindow() {
  for (QWidget* window : mainWindows()) {
    if (window->height() <= kShowableHeight) continue;
    WindowRaising::bringForward(window);
    return;
  }
  if (openMainWindow) {
    openMainWindow();
    return;
  }
  if (!makeMainWindow_) return;
  QWidget* window = makeMainWindow_();
  if (!window) return;
  WindowRaising::bringForward(window);
}

void AppDelegate::launch() {
  model_.onProjectReady.set([] {
    RecorderController::shared().hideBar();
    AppDelegate::showMainWindow();
  });
  // A project opened from the library, the menu or a later launch takes over from the recorder bar
  // as a finished recording does; a running recording keeps its controls.
  model_.onProjectOpened.set([this] {
    ++projectsOpened_;
    if (model_.recordingRoad().captureState->kind() != CaptureState::Kind::idle) return;
    RecorderController::shared().hideBar();
    // A project opened with no main window out (a previous version taken from the alert of a
    // handed-over open) still comes on screen in place of the bar.
    if (!alertWindow()) showFirstMainWindow();
  });
  MCPHost::shared().start();
  const bool opens = model_.launchArgument(AppModel::kOpenArgument).has_value();
  // The bar goes up at once: the server maps and exposes it while the event loop starts.
  if (!opens) RecorderController::shared().showBar();
  // After the current turn: by then the first main window exists, shown or kept back.
  QTimer::singleShot(0, this, [this, opens] {
    if (opens) {
      showFirstMainWindow();
      return;
    }
    RecorderController::shared().applyLaunchPick();
  });
}

void AppDelegate::reopen() {
  for (QWidget* window : mainWindows()) {
    if (window->isVisible()) {
      // Already there: bring it forward, which is what a second launch asks for.
      showFirstMainWindow();
      return;
    }
  }
  QWidget* bar = RecorderController::shared().barPanel();
  if (*model_.route != Route::editor && (!bar || !bar->isVisible())) {
    RecorderController::shared().showBar();
    return;
  }
  showFirstMainWindow();
}

void AppDelegate::handOff(const std::vector<std::string>& arguments) {
  // A later launch's pick never comes here: that launch refuses it itself (main.cpp).
  if (const auto path = AppModel::launchArgument(arguments, AppModel::kOpenArgument)) {
    // A package that does not open leaves the windows as they were: the bar stays up on its own
    // and the alert says why.
    model_.projectFiles().openProject(*path, [self = QPointer<AppDelegate>(this), before = projectsOpened_] {
      if (self && self->projectsOpened_ != before) self->showFirstMainWindow();
    });
    return;
  }
  if (asksToStop(arguments)) {
    RecorderController::shared().stop();
    return;
  }
  if (std::ranges::find(arguments, kNewRecordingArgument) != arguments.end()) {
    RecorderController::shared().showBar();
    return;
  }
  reopen();
}

QWidget* AppDelegate::alertWindow() const {
  for (QWidget* window : mainWindows()) {
    if (window->isVisible()) return window;
  }
  return nullptr;
}

void AppDelegate::quit() {
  if (quitting_ || finished_) return;
  quitting_ = true;
  const QuitDecision::Facts facts = QuitDecision::Facts::of(model_);
  if (const auto question = QuitDecision::question(facts)) {
    alerter_->show(*question, nullptr, [this](int answer) {
      if (answer != QuitDecision::kQuit) return cancelQuit();
      proceedAfterQuestion();
    });
    return;
  }
  proceedAfterQuestion();
}

void AppDelegate::proceedAfterQuestion() {
  const QuitDecision::Plan plan = QuitDecision::plan(QuitDecision::Facts::of(model_));
  if (plan.remembersPlace) model_.projectFiles().rememberPlace();
  switch (plan.step) {
    case QuitDecision::Step::quit:
      return finishQuit();
    case QuitDecision::Step::flushThenQuit:
      model_.projectFiles().flushPendingSave([this] {
        if (QuitDecision::quitsAfterFlush(*model_.document().isDirty)) return finishQuit();
        // The write failed: quitting now would lose the changes, so the quit waits for an answer.
        const QString reason =
            QString::fromStdString(model_.messages().errorMessage->value_or(std::string()));
        model_.messages().errorMessage.set(std::nullopt);
        alerter_->show(QuitDecision::unwrittenChanges(reason), alertWindow(), [this](int answer) {
          if (answer == QuitDecision::kQuit) return finishQuit();
          cancelQuit();
        });
      });
      return;
    case QuitDecision::Step::askAboutUnsaved: {
      QWidget* window = alertWindow();
      if (!window) window = QApplication::activeWindow();
      // A recording kept here is a project from now on: its place is remembered again, which also
      // gives its package the icon and the thumbnail the home screen shows.
      UnsavedRecordingPrompt::guardLeaving(
          model_, *alerter_, window, [this] { cancelQuit(); },
          [this] {
            model_.projectFiles().rememberPlace();
            finishQuit();
          });
      return;
    }
  }
}

void AppDelegate::cancelQuit() { quitting_ = false; }

void AppDelegate::finishQuit() {
  if (finished_) return;
  finished_ = true;
  quitting_ = true;
  exit_(0);
}

void AppDelegate::quitWithoutQuestions() {
  if (finished_) return;
  quitting_ = true;
  // An unsaved recording stays where it is, offered again at the next launch's home screen; one
  // being stopped is first saved, so that it is not offered as well. A write that never ends does
  // not keep the process from ending.
  model_.recordingRoad().afterStop(
      [this] { model_.projectFiles().flushPendingSave([this] { finishQuit(); }); });
  QTimer::singleShot(kQuietQuitLimit, this, [this] { finishQuit(); });
}

}  // namespace vx
