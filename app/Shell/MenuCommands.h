#pragma once
// The main window's menus as a table of the model's state: every command's menu, title, shortcut
// and enabled state (Ctrl stands for the Command key of other desktops). The widgets only apply it.

#include <QKeySequence>
#include <QString>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vx {

class AppModel;

namespace MenuCommands {

enum class Command {
  newRecording,
  openProject,
  save,
  exportMovie,
  quit,
  undo,
  redo,
  settings,
  playPause,
  commandPalette,
  mainWindow,
  contactSupport,
  website,
  privacyPolicy,
  licenceTerms,
  checkForUpdates,
  separator,
};

struct Facts {
  bool hasProject = false;
  bool unsaved = false;
  bool editorShown = false;
  bool canUndo = false;
  bool canRedo = false;
  // The names of the edits an undo and a redo would step over.
  std::optional<std::string> undoLabel{};
  std::optional<std::string> redoLabel{};
  bool canCheckForUpdates = false;

  static Facts of(const AppModel& model, bool canCheckForUpdates);
  bool operator==(const Facts&) const = default;
};

struct Item {
  QString menu;
  Command command = Command::separator;
  QString title;
  QKeySequence shortcut;
  bool enabled = true;
  // The shortcut is shown, while the editor's own key acts (two window keys of one sequence would
  // leave Qt unable to choose, and the key would do nothing).
  bool shortcutShownOnly = false;
  bool operator==(const Item&) const = default;
};

// The menus in order ("File", "Edit", "View", "Window", "Help") and their items in order.
std::vector<QString> menus();
// A menu's title in the menu bar, with its first letter as the Alt key that opens it (the five
// menus start with five different letters).
QString barTitle(const QString& menu);
std::vector<Item> items(const Facts& facts);

// Whether "Play / Pause" acts with the keyboard focus on `focus`: not while a text field takes the
// space bar.
bool playPauseApplies(const QWidget* focus);

}  // namespace MenuCommands
}  // namespace vx
