#pragma once
// Stand-in for the settings window.

#include <QWidget>

namespace vx {
class AppModel;
class SettingsWindow : public QWidget {
 public:
  explicit SettingsWindow(vx::AppModel& model, QWidget* parent = nullptr);
};
}  // namespace vx
