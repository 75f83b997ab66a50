// The vexmara program. For now it runs only the design-sheet mode ("--shots <folder>"); the
// application's windows are not built yet.

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/DesignSheet/DesignSheet.h"
#include "appmodel/AppModel.h"
#include "appmodel/BrokenPipe.h"

int main(int argc, char** argv) {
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
  std::fprintf(stderr,
               "vexmara: the application's interface is not built yet; only \"--shots <folder>\" works.\n");
  return 2;
}
