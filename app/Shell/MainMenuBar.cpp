#include "app/Shell/MainMenuBar.h"

#include <QApplication>
#include <QDesktopServices>

#include <ranges>

#include "app/Editor/EditorView.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/RootView.h"
#include "app/Shell/Support.h"
#include "app/Shell/UpdateController.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"

namespace vx {

namespace {
// The title, and a key the editor holds in the menu's column of keys.
QString shownText(const MenuCommands::Item& item) {
  if (!item.shortcutShownOnly || item.shortcut.isEmpty()) return item.title;
  return item.title + QLatin1Char('\t') + item.shortcut.toString(QKeySequence::NativeText);
}

bool canCheckForUpdates() {
  const UpdateController& controller = UpdateController::shared();
  return CheckForUpdatesModel(controller.isConfigured() ? &controller : nullptr).canCheck();
}
}  // namespace

MainMenuBar::MainMenuBar(AppModel& model, Actions actions, QWidget* parent)
    : QMenuBar(parent), model_(model), actions_(std::move(actions)) {
  setNativeMenuBar(false);
  std::map<QString, QMenu*> menus;
  for (const QString& title : MenuCommands::menus()) menus[title] = addMenu(MenuCommands::barTitle(title));
  for (const MenuCommands::Item& item :
       MenuCommands::items(MenuCommands::Facts::of(model_, canCheckForUpdates()))) {
    QMenu* menu = menus.at(item.menu);
    if (item.command == MenuCommands::Command::separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(shownText(item));
    // A key only shown is no shortcut of the action at all: even one bound to the menu's own widget
    // matches while the menu bar holds the keyboard (after Escape out of a menu), beside the editor's,
    // and Qt, unable to choose, did nothing.
    if (!item.shortcutShownOnly) action->setShortcut(item.shortcut);
    const MenuCommands::Command command = item.command;
    connect(action, &QAction::triggered, this, [this, command] { run(command); });
    byCommand_.emplace(command, action);
  }
  for (QMenu* menu : menus | std::views::values)
    connect(menu, &QMenu::aboutToShow, this, [this] { refresh(); });
  const auto later = [this](const auto&) { refresh(); };
  subscriptions_.push_back(model_.document().project.subscribe(later));
  subscriptions_.push_back(model_.document().isUnsaved.subscribe(later));
  subscriptions_.push_back(model_.route.subscribe(later));
  subscriptions_.push_back(model_.document().undoStack.subscribe(later));
  subscriptions_.push_back(model_.document().redoStack.subscribe(later));
  refresh();
}

QAction* MainMenuBar::action(MenuCommands::Command command) const {
  const auto found = byCommand_.find(command);
  return found == byCommand_.end() ? nullptr : found->second;
}

void MainMenuBar::refresh() {
  for (const MenuCommands::Item& item :
       MenuCommands::items(MenuCommands::Facts::of(model_, canCheckForUpdates()))) {
    QAction* action = this->action(item.command);
    if (!action || item.command == MenuCommands::Command::separator) continue;
    action->setText(shownText(item));
    action->setEnabled(item.enabled);
  }
}

void MainMenuBar::run(MenuCommands::Command command) {
  using C = MenuCommands::Command;
  const auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (command) {
    case C::newRecording:
      return call(actions_.newRecording);
    case C::openProject:
      return call(actions_.openProject);
    case C::save:
      if (*model_.document().isUnsaved) {
        model_.projectFiles().keepProject();
      } else {
        model_.projectFiles().flushPendingSave();
      }
      return;
    case C::exportMovie:
      model_.exportRequests.set(*model_.exportRequests + 1);
      return;
    case C::quit:
      return call(actions_.quit);
    case C::undo:
      model_.document().undo();
      return;
    case C::redo:
      model_.document().redo();
      return;
    case C::settings:
      return call(actions_.settings);
    case C::playPause:
      if (MenuCommands::playPauseApplies(QApplication::focusWidget())) {
        model_.playPauseRequests.set(*model_.playPauseRequests + 1);
      }
      return;
    case C::commandPalette:
      // The palette of the editor this menu bar's window shows.
      if (const auto* main = dynamic_cast<const MainWindow*>(window())) {
        if (EditorView* editor = main->root()->editor()) editor->toggleCommands();
      }
      return;
    case C::mainWindow:
      return call(actions_.mainWindow);
    case C::contactSupport:
      Support::openContact(QStringLiteral("Vexmara support"));
      return;
    case C::website:
      QDesktopServices::openUrl(Support::site());
      return;
    case C::privacyPolicy:
      QDesktopServices::openUrl(Support::privacy());
      return;
    case C::licenceTerms:
      QDesktopServices::openUrl(Support::terms());
      return;
    case C::checkForUpdates:
      UpdateController::shared().checkForUpdates();
      return;
    case C::separator:
      return;
  }
}

}  // namespace vx
