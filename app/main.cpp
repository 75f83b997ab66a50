// The vexmara program: the design-sheet mode ("--shots <folder>"), else the application, one
// instance per session.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/DesignSheet/DesignSheet.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/SingleInstance.h"
#include "app/Shell/VexmaraApp.h"
#include "appmodel/AppModel.h"
#include "appmodel/BrokenPipe.h"
#include "platform/dispatch/LargeAllocations.h"

int main(int argc, char** argv) {
  // Screen frames and encoder buffers go back to the system when freed, so that memory stays flat
  // through a long recording.
  vx::LargeAllocations::mapEachLargeBuffer();
  // A peer that goes away (the agent socket, a pipe) makes writes fail instead of ending the program.
  vx::ignoreBrokenPipeSignal();
  // The arguments as given, before Qt takes its own options out of them.
  const std::vector<std::string> arguments(argv, argv + argc);
  if (vx::AppModel::launchArgument(arguments, vx::DesignSheet::kFlag)) {
    // The sheet is drawn without a window, so it needs no display.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return *vx::DesignSheet::runIfRequested(arguments);
  }

  // Vexmara records and shows X11 windows; Qt's own choice could be another platform.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "xcb", 1);
  const char* display = std::getenv("DISPLAY");
  if (std::string_view(std::getenv("QT_QPA_PLATFORM")) == "xcb" && (display == nullptr || *display == '\0')) {
    std::fprintf(stderr, "vexmara: there is no X display to show Vexmara on (DISPLAY is not set).\n");
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vexmara"));
  QApplication::setDesktopFileName(QStringLiteral("vexmara"));

  std::unique_ptr<vx::SingleInstance> instance;
  switch (vx::SingleInstance::claim(vx::SingleInstance::defaultFolder(), arguments, instance)) {
    case vx::SingleInstance::Role::first:
      break;
    case vx::SingleInstance::Role::handedOff:
      return 0;
    case vx::SingleInstance::Role::unreachable:
      std::fprintf(stderr, "vexmara: another Vexmara is running but does not answer.\n");
      return 1;
  }

  vx::VexmaraApp application(arguments);
  instance->onArguments = [&application](std::vector<std::string> handed) {
    application.delegate().handOff(handed);
  };
  application.launch();
  return QApplication::exec();
}
