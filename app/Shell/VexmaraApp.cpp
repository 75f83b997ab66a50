#include "app/Shell/VexmaraApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QIcon>
#include <QSessionManager>
#include <QTimer>
#include <mutex>

#include "app/Agent/AgentErrorHold.h"
#include "app/Agent/AppMCPBackend.h"
#include "app/Agent/ConsentAlert.h"
#include "app/Agent/MCPConsent.h"
#include "app/Agent/MCPHost.h"
#include "app/DesignSystem/Alerter.h"
#include "app/DesignSystem/KeyboardHandBack.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/WindowProtection.h"
#include "app/Model/QSettingsStore.h"
#include "app/Model/QtMainQueue.h"
#include "app/Model/WorkAreaKeeper.h"
#include "app/Recorder/BarItem.h"
#include "app/Recorder/BarTitles.h"
#include "app/Recorder/IdleBar.h"
#include "app/Recorder/RecorderController.h"
#include "app/Settings/SettingsWindow.h"
#include "app/Shell/AfterFirstPaint.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/Appearance.h"
#include "app/Shell/CloseGuardInstaller.h"
#include "app/Shell/LaunchHeadStart.h"
#include "app/Shell/LaunchWindowHider.h"
#include "app/Shell/MainMenuBar.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/ModelAlerts.h"
#include "app/Shell/OpenWindowCapturer.h"
#include "app/Shell/ProjectChooser.h"
#include "app/Shell/QuitSignals.h"
#include "app/Shell/TrayIcon.h"
#include "app/Shell/WindowRaising.h"
#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ScreenCastToken.h"
#include "appmodel/VoiceoverJob.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/CaptureBackend.h"
#include "platform/display/ScreenGrabber.h"
#include "platform/display/portal/InputDeviceAccess.h"
#include "platform/display/portal/PortalScreenGrabber.h"
#include "platform/display/portal/WaylandDesktop.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "platform/input/libinput/LibinputInput.h"
#include "platform/secrets/SecretStore.h"
#include "voice/Credentials/VoiceCredentials.h"

namespace vx {
namespace {

// How long the rest of the launch waits for the first window to be drawn.
constexpr std::chrono::seconds kSettleLimit{1};

// The restore token as the settings hold it, for the engine's thread to read; a new one is written
// back on the main thread, which alone touches the settings.
struct RestoreTokenCache {
  std::mutex mutex;
  std::optional<std::string> token;
};

PortalGrabOptions portalGrabOptions(SettingsStore& settings, MainQueue& mainQueue) {
  auto cache = std::make_shared<RestoreTokenCache>();
  cache->token = ScreenCastToken::load(settings);
  PortalGrabOptions options;
  options.loadRestoreToken = [cache] {
    std::lock_guard lock(cache->mutex);
    return cache->token;
  };
  options.saveRestoreToken = [cache, &settings, &mainQueue](const std::string& token) {
    {
      std::lock_guard lock(cache->mutex);
      cache->token = token;
    }
    mainQueue.async([&settings, token] { ScreenCastToken::save(settings, token); });
  };
  return options;
}

}  // namespace

VexmaraApp::VexmaraApp(std::vector<std::string> arguments, LaunchHeadStart& headStart)
    : mainQueue_(std::make_unique<QtMainQueue>()) {
  // The bar's captions are laid out on a thread while the model and the bar are made.
  if (!AppModel::launchArgument(arguments, AppModel::kOpenArgument)) {
    RecorderController::shared().setBarTitles(
        std::make_shared<BarTitles>(BarItem::titleFont(), IdleBar::firstTitles(), qApp->devicePixelRatio(),
                                    [](double advance) { return BarItem::titleAreaWidth(advance); }));
  }
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
    Appearance::apply(*application);
  // Every window of ours is marked before it is first mapped.
  protector_ = std::make_unique<TopLevelProtector>();

  AppModelServices services;
  services.mainQueue = mainQueue_.get();
  services.settings = &QSettingsStore::application();
  services.arguments = std::move(arguments);
  services.firstPermissions = headStart.takePermissions();
  services.launchRead = headStart.takeProjectRead();
  // The engine needs the X desktop; without one the application still opens and edits projects.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    auto opened = headStart.takeDesktop();
    if (auto desktop = opened ? std::move(*opened) : openX11Desktop()) {
      if (chooseCaptureBackend() == CaptureBackend::portal) {
        // A Wayland session: the screen through the desktop portal, our windows on XWayland.
        auto pointer = std::make_shared<PortalPointer>();
        WaylandDesktopParts parts{.xwayland = std::move(*desktop),
                                  .pointer = pointer,
                                  .hasPortal = ScreenCastPortal::probe().has_value()};
        // Clicks and keys only where the input devices can be read (the input group).
        if (InputDeviceAccess::anyReadable())
          parts.monitorInput = [](InputHandlers handlers) { return LibinputInput::monitor(std::move(handlers)); };
        desktop_ = makeWaylandDesktop(std::move(parts));
        grabber_ = makePortalScreenGrabber(portalGrabOptions(QSettingsStore::application(), *mainQueue_),
                                           hostClock(), pointer);
      } else {
        desktop_ = std::move(*desktop);
        grabber_ = makeX11ScreenGrabber();
      }
      memoryPressure_ = std::make_unique<PSIMemoryPressure>();
      if (grabber_) {
        services.capture = std::make_unique<CaptureEngine>(
            std::nullopt, systemCaptureEnvironment(*desktop_, *mainQueue_, *grabber_, *memoryPressure_));
      }
    }
  }
  secrets_ = makeLibsecretStore();
  if (secrets_) {
    services.loadSpeechKey = [store = secrets_.get()] { return VoiceCredentials(*store).load(); };
  }
  model_ = std::make_unique<AppModel>(std::move(services));
  // A settings file that was no file was set aside as the store was made; the person hears of it
  // unless the start has more pressing news.
  if (const auto setAside = QSettingsStore::application().setAsideNotice();
      setAside && !*model_->messages().notice)
    model_->messages().notice.set(*setAside);
  alerter_ = std::make_unique<MessageBoxAlerter>();
  delegate_ = std::make_unique<AppDelegate>(*model_, nullptr, alerter_.get());
  delegate_->setMainWindowMaker([this] { return makeMainWindow(); });
  RecorderController::shared().setModel(model_.get());
  RecorderController::shared().setBarConnection(headStart.takeBarConnection());
  RecorderController::shared().setApplicationCalls([] { AppDelegate::showMainWindow(); },
                                                    [] { AppDelegate::hideMainWindows(); },
                                                    [] { AppDelegate::requestQuit(); });
  // The agent host's backend, made on the first agent request; the consent store lives on this thread.
  agentErrors_ = std::make_unique<AgentErrorHold>();
  MCPHost::shared().setBackendMaker([model = model_.get(), queue = mainQueue_.get(),
                                     &consent = MCPConsent::shared(), errors = agentErrors_.get()] {
    AppMCPBackend::Environment environment;
    environment.errors = errors;
    environment.showMainWindow = [] { AppDelegate::showMainWindow(); };
    return std::make_unique<AppMCPBackend>(*model, *queue, consent, std::move(environment));
  });

  const auto alertWindow = [this]() -> QWidget* {
    for (QWidget* window : delegate_->mainWindows()) {
      if (window->isVisible()) return window;
    }
    return nullptr;
  };
  // The agent's consent question is one of the application's alerts, on the window they go on.
  if (auto* consentAlert = dynamic_cast<ConsentAlert*>(MCPConsent::shared().prompter()))
    consentAlert->setWindow(alertWindow);
  alerts_ = std::make_unique<ModelAlerts>(*model_, *alerter_, alertWindow, agentErrors_.get());
  signals_ = std::make_unique<QuitSignals>([this] { delegate_->quitWithoutQuestions(); });
  // A logout ends the session without waiting for questions: the changes are written first.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   [this](QSessionManager&) { delegate_->quitWithoutQuestions(); });
}

VexmaraApp::~VexmaraApp() {
  // The agent host outlives the application: its connection threads are done before what they use goes.
  MCPHost::shared().stop(*mainQueue_);
  RecorderController::shared().releaseBar();
  RecorderController::shared().setBarTitles(nullptr);
  RecorderController::shared().setModel(nullptr);
  settingsWindow_.reset();
  mainWindows_.clear();
  tray_.reset();
  alerts_.reset();
  signals_.reset();
  delegate_.reset();
  model_.reset();
}

MainWindow* VexmaraApp::makeMainWindow() {
  auto* menus = new MainMenuBar(*model_, MainMenuBar::Actions{
                                             .newRecording = [] { RecorderController::shared().showBar(); },
                                             .openProject = [this] { chooseProject(); },
                                             .quit = [] { AppDelegate::requestQuit(); },
                                             .settings = [this] { showSettings(); },
                                             .mainWindow = [] { AppDelegate::showMainWindow(); },
                                         });
  auto window = std::make_unique<MainWindow>(*model_, menus);
  MainWindow* made = window.get();
  // Behind the content, in this order: the launch's hiding of the first window, the delegate's way to
  // open another one, and the close guard.
  LaunchWindowHider::placeIn(made, *model_);
  new OpenWindowCapturer(made, [this] { openMainWindow(); });
  CloseGuardInstaller::placeIn(made, *model_, *alerter_);
  mainWindows_.push_back(std::move(window));
  delegate_->registerMainWindow(made);
  return made;
}

void VexmaraApp::openMainWindow() {
  WindowRaising::bringForward(makeMainWindow());
}

void VexmaraApp::launch() {
  QWidget* firstWindow = nullptr;
  if (model_->launchArgument(AppModel::kOpenArgument) || *model_->showsOnboarding) {
    // Onboarding lists every permission as it first appears.
    if (*model_->showsOnboarding) model_->permissionReadings().refreshPermissions();
    readSymbolsBeside();
    firstWindow = makeMainWindow();
    firstWindow->show();
  } else {
    // A main window asked for before the launch made its own (a second launch, an agent) is shown.
    delegate_->setMainWindowMaker([this] {
      LaunchWindowHider::standDown();
      return makeMainWindow();
    });
  }
  delegate_->launch();
  // The delegate puts the bar up on the next turn; this comes after it.
  QTimer::singleShot(0, qApp, [this, first = QPointer<QWidget>(firstWindow)] {
    QWidget* shown = first ? first.data() : RecorderController::shared().barPanel();
    AfterFirstPaint::run(shown, kSettleLimit, [this] { settleLaunch(); });
  });
}

void VexmaraApp::readSymbolsBeside() {
  if (!symbolsRead_.joinable()) symbolsRead_ = std::jthread([] { Symbols::readAll(); });
}

void VexmaraApp::settleLaunch() {
  // The rest of the symbols, which the bar does not draw: read beside its first paint, they held up
  // the launch's other threads on a busy machine.
  readSymbolsBeside();
  // Before the key, on the same queue: the bar's microphone waits for it.
  model_->permissionReadings().readDeferredPermissions();
  model_->voiceover().loadSpeechKey();
  // The first main window opens as any would; its hider keeps it off screen.
  if (delegate_->mainWindows().empty()) makeMainWindow()->show();
  tray_ = std::make_unique<TrayIcon>(model_->recordingRoad(),
                                     TrayIcon::Actions{
                                         .newRecording = [] { RecorderController::shared().showBar(); },
                                         .openProjects = [] { AppDelegate::showMainWindow(); },
                                         .quit = [] { AppDelegate::requestQuit(); },
                                     });
  // The installed desktop entry's icon (none in a build tree, where windows go without one); a theme
  // look-up that reads the icon folders.
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("com.vexmara.app")));
}

void VexmaraApp::showSettings() {
  if (!settingsWindow_) {
    settingsWindow_ = std::make_unique<SettingsWindow>(*model_);
    settingsWindow_->setWindowTitle(QStringLiteral("Settings"));
    protectedFromCapture(settingsWindow_.get());
    KeyboardHandBack::install(settingsWindow_.get());
    // Over the window it was asked from, as a settings window opens, rather than wherever the window
    // manager finds room (a screen's corner, or partly past its edge).
    QWidget* over = QApplication::activeWindow();
    for (QWidget* window : delegate_->mainWindows()) {
      if (over) break;
      if (window->isVisible()) over = window;
    }
    WorkAreaKeeper::openCentred(settingsWindow_.get(), over);
  }
  settingsWindow_->show();
  settingsWindow_->raise();
  settingsWindow_->activateWindow();
}

void VexmaraApp::chooseProject() {
  QWidget* parent = nullptr;
  for (QWidget* window : delegate_->mainWindows()) {
    if (window->isVisible()) parent = window;
  }
  const std::unique_ptr<QFileDialog> dialog =
      ProjectChooser::make(parent, QString::fromStdString(model_->projectsFolder().string()));
  if (dialog->exec() != QDialog::Accepted) return;
  if (const auto project = ProjectChooser::chosen(*dialog)) model_->projectFiles().openProject(*project);
}

}  // namespace vx
