#include "app/Settings/SettingsWindow.h"

namespace vx {
SettingsWindow::SettingsWindow(vx::AppModel&, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settingsWindow"));
  resize(560, 420);
}
}  // namespace vx
