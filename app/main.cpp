// The application's image (vexmara-app), which the launcher (launcher.cpp) becomes once it holds
// the one-instance lock: "--help" and "--version", the design-sheet mode ("--shots <folder>"), else
// the application, one instance per session. Started directly, it claims the instance itself.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/DesignSheet/DesignSheet.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/CommandLine.h"
#include "app/Shell/FontWarmUp.h"
#include "app/Shell/LaunchHeadStart.h"
#include "app/Shell/QtPlatformChoice.h"
#include "app/Shell/SessionBusAddress.h"
#include "app/Shell/SingleInstance.h"
#include "app/Shell/VexmaraApp.h"
#include "appmodel/AppModel.h"
#include "appmodel/BrokenPipe.h"
#include "platform/dispatch/LargeAllocations.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/gpu/ShaderCacheRoom.h"

int main(int argc, char** argv) {
  // Screen frames and encoder buffers go back to the system when freed, so that memory stays flat
  // through a long recording.
  vx::LargeAllocations::mapEachLargeBuffer();
  // A peer that goes away (the agent socket, a pipe) makes writes fail instead of ending the program.
  vx::ignoreBrokenPipeSignal();
  // The arguments as given, before Qt takes its own options out of them; read before Qt starts,
  // so that help, the version and a mistyped option need no display.
  std::error_code noFolder;
  const auto line = vx::CommandLines::parse(std::vector<std::string>(argv, argv + argc),
                                            std::filesystem::current_path(noFolder).string());
  if (!line) {
    std::fprintf(stderr, "vexmara: %s\n\n%s", line.error().message().c_str(),
                 vx::CommandLines::usage().c_str());
    return 2;
  }
  if (line->request != vx::CommandLine::Request::run) {
    const std::string text = line->request == vx::CommandLine::Request::help
                                 ? vx::CommandLines::usage()
                                 : vx::CommandLines::versionText();
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  for (const std::string& project : line->ignoredProjects)
    std::fprintf(stderr, "vexmara: opens one project at a time; %s stays closed.\n", project.c_str());
  const std::vector<std::string>& arguments = line->arguments;
  if (vx::AppModel::launchArgument(arguments, vx::DesignSheet::kFlag)) {
    // The sheet is drawn without a window, so it needs no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return *vx::DesignSheet::runIfRequested(arguments);
  }

  // Vexmara records and shows X11 windows; Qt's own choice could be another platform.
  setenv("QT_QPA_PLATFORM", vx::QtPlatformChoice::platform(std::getenv("QT_QPA_PLATFORM")).c_str(), 1);
  // Before any thread starts: the session bus is looked for where the desktop keeps it, never by
  // forking this process to start one.
  vx::SessionBusAddress::settle();
  const std::string theme = vx::QtPlatformChoice::platformTheme(
      std::getenv("QT_QPA_PLATFORMTHEME"), std::getenv("QT_QPA_PLATFORM"),
      vx::SessionBusAddress::mayBeRunning(std::getenv(vx::SessionBusAddress::kVariable)));
  if (!theme.empty()) setenv("QT_QPA_PLATFORMTHEME", theme.c_str(), 1);
  // Also before any thread starts, and before the first program is compiled: a shader cache on a
  // full disk would end the process at that compile.
  vx::ShaderCacheRoom::settle();
  const bool onX11 = std::string_view(std::getenv("QT_QPA_PLATFORM")) == "xcb";
  const char* display = std::getenv("DISPLAY");
  if (onX11 && (display == nullptr || *display == '\0')) {
    std::fprintf(stderr, "vexmara: there is no X display to show Vexmara on (DISPLAY is not set).\n");
    return 1;
  }
  // Made before the head start's threads begin loading libraries: the loader makes a new thread
  // wait until a load on another thread is done.
  vx::FontWarmUp fonts;
  // The X connections and the permission probes (the microphone's loads the sound server's
  // library) are asked on threads of their own while Qt starts.
  if (onX11) vx::prepareX11ConnectionsOnThreads();
  vx::LaunchHeadStart headStart(onX11, vx::AppModel::launchProject(arguments));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexmara"));
  // The installed desktop entry; its icon comes once the first window is drawn (VexmaraApp).
  QApplication::setDesktopFileName(QStringLiteral("com.vexmara.app"));

  std::unique_ptr<vx::SingleInstance> instance;
  // A running Vexmara comes forward for a later launch, but keeps its own recorder: the later
  // launch's pick is refused, not carried out behind the person's back.
  const vx::CommandLines::HandOff handOff = vx::CommandLines::handOff(arguments);
  switch (
      vx::SingleInstance::claimOrInherit(vx::SingleInstance::defaultFolder(), handOff.arguments, instance)) {
    case vx::SingleInstance::Role::first:
      if (!vx::asksToStop(arguments)) break;
      std::fprintf(stderr, "vexmara: %s\n", vx::kNothingToStop.data());
      return 1;
    case vx::SingleInstance::Role::handedOff:
      if (!handOff.dropsPick) return 0;
      std::fprintf(stderr, "vexmara: %s\n", vx::CommandLines::kPickRefused.data());
      return 1;
    case vx::SingleInstance::Role::unreachable:
      std::fprintf(stderr, "vexmara: another Vexmara is running but does not answer.\n");
      return 1;
    case vx::SingleInstance::Role::refused:
      std::fprintf(stderr, "vexmara: %s\n", vx::SingleInstance::kRefusedMessage);
      return 1;
  }

  fonts.listQtFonts();
  vx::VexmaraApp application(arguments, headStart);
  instance->onArguments = [&application](std::vector<std::string> handed) {
    application.delegate().handOff(handed);
  };
  application.launch();
  const int code = QApplication::exec();
  fonts.wait();
  return code;
}
