#pragma once
// The application: the one model with the machine's services, the delegate, the main windows with
// their menus, the tray icon, the settings window, and the protection of every window of ours.

#include <QPointer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QWidget;

namespace vx {

class AgentErrorHold;
class Alerter;
class AppDelegate;
class AppModel;
class LaunchHeadStart;
class Desktop;
class MainWindow;
class MemoryPressureSource;
class ModelAlerts;
class QtMainQueue;
class QuitSignals;
class ScreenGrabber;
class SecretStore;
class TrayIcon;
class TopLevelProtector;

class VexmaraApp {
 public:
  // Needs the QApplication. `arguments` are the process's as given, executable first; what the
  // launch began before Qt started is taken from `headStart`.
  VexmaraApp(std::vector<std::string> arguments, LaunchHeadStart& headStart);
  ~VexmaraApp();
  VexmaraApp(const VexmaraApp&) = delete;
  VexmaraApp& operator=(const VexmaraApp&) = delete;

  // Runs the delegate's launch sequence. The first main window is made at once only for "--open" or
  // onboarding, which show it; otherwise, like the tray icon, once the recorder bar is drawn.
  void launch();

  AppModel& model() const { return *model_; }
  AppDelegate& delegate() const { return *delegate_; }
  // Opens the settings window, or brings it forward.
  void showSettings();
  // Opens the folder chooser for a project and opens the chosen one.
  void chooseProject();

 private:
  MainWindow* makeMainWindow();
  // What the first thing on screen does not need: the first main window (kept off screen), the tray
  // icon and the windows' icon.
  void settleLaunch();
  // Reads every symbol's drawing on a thread of its own, so that a window's first paint only draws
  // them; the bar's own are drawn ahead by the bar itself.
  void readSymbolsBeside();
  // The open-window action: a new main window, shown and raised.
  void openMainWindow();

  std::unique_ptr<QtMainQueue> mainQueue_;
  std::unique_ptr<Desktop> desktop_;
  std::unique_ptr<ScreenGrabber> grabber_;
  std::unique_ptr<MemoryPressureSource> memoryPressure_;
  // The keyring, where the speech-service key is kept.
  std::unique_ptr<SecretStore> secrets_;
  std::unique_ptr<AppModel> model_;
  // Outlives the agent host's backend, which the destructor ends first.
  std::unique_ptr<AgentErrorHold> agentErrors_;
  std::unique_ptr<Alerter> alerter_;
  std::unique_ptr<AppDelegate> delegate_;
  std::unique_ptr<TopLevelProtector> protector_;
  std::unique_ptr<ModelAlerts> alerts_;
  std::unique_ptr<TrayIcon> tray_;
  std::unique_ptr<QuitSignals> signals_;
  std::vector<std::unique_ptr<MainWindow>> mainWindows_;
  std::unique_ptr<QWidget> settingsWindow_;
  std::jthread symbolsRead_;
};

}  // namespace vx
