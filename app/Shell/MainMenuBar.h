#pragma once
// A main window's menu bar: the commands of MenuCommands, their enabled states following the model.

#include <QMenuBar>
#include <functional>
#include <map>
#include <vector>

#include "app/Shell/MenuCommands.h"
#include "appmodel/Observable.h"

namespace vx {

class AppModel;

class MainMenuBar final : public QMenuBar {
 public:
  // What the commands do beyond the model: set by the application.
  struct Actions {
    std::function<void()> newRecording{};
    std::function<void()> openProject{};
    std::function<void()> quit{};
    std::function<void()> settings{};
    std::function<void()> mainWindow{};
  };

  MainMenuBar(AppModel& model, Actions actions, QWidget* parent = nullptr);

  // The action of `command` (the first one for separators).
  QAction* action(MenuCommands::Command command) const;
  // Applies the titles and enabled states of the model's state now.
  void refresh();

 private:
  void run(MenuCommands::Command command);

  AppModel& model_;
  Actions actions_;
  std::map<MenuCommands::Command, QAction*> byCommand_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
