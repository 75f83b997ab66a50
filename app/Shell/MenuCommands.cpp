#include "app/Shell/MenuCommands.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/Editor/EditorChromeState.h"
#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"

namespace vx::MenuCommands {

namespace {

// A menu item's text as it stands: an ampersand in an edit's name is no mnemonic.
QString menuText(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

Facts Facts::of(const AppModel& model, bool canCheckForUpdates) {
  return {.hasProject = model.document().project->has_value(),
          .unsaved = *model.document().isUnsaved,
          .editorShown = *model.route == Route::editor,
          .canUndo = !model.document().undoStack->empty(),
          .canRedo = !model.document().redoStack->empty(),
          .undoLabel = model.document().undoLabel(),
          .redoLabel = model.document().redoLabel(),
          .canCheckForUpdates = canCheckForUpdates};
}

std::vector<QString> menus() {
  return {QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"), QStringLiteral("Window"),
          QStringLiteral("Help")};
}

QString barTitle(const QString& menu) { return QLatin1Char('&') + menu; }

std::vector<Item> items(const Facts& f) {
  const QString file = QStringLiteral("File"), edit = QStringLiteral("Edit"), view = QStringLiteral("View"),
                window = QStringLiteral("Window"), help = QStringLiteral("Help");
  const auto separator = [](const QString& menu) {
    return Item{.menu = menu, .command = Command::separator, .title = {}, .shortcut = {}, .enabled = true};
  };
  return {
      {file, Command::newRecording, QStringLiteral("New Recording"), QKeySequence(Qt::CTRL | Qt::Key_N),
       true},
      {file, Command::openProject, QStringLiteral("Open Project\u2026"), QKeySequence(Qt::CTRL | Qt::Key_O),
       true},
      separator(file),
      {file, Command::save, f.unsaved ? QStringLiteral("Keep Recording") : QStringLiteral("Save"),
       QKeySequence(Qt::CTRL | Qt::Key_S), f.hasProject},
      separator(file),
      {file, Command::exportMovie, QStringLiteral("Export\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E),
       f.hasProject && f.editorShown, true},
      separator(file),
      {file, Command::quit, QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), true},
      {edit, Command::undo, menuText(EditorChrome::undoTitle(f.undoLabel)), QKeySequence(Qt::CTRL | Qt::Key_Z),
       f.canUndo},
      {edit, Command::redo, menuText(EditorChrome::redoTitle(f.redoLabel)),
       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), f.canRedo},
      separator(edit),
      {edit, Command::settings, QStringLiteral("Settings\u2026"), QKeySequence(Qt::CTRL | Qt::Key_Comma),
       true},
      {view, Command::playPause, QStringLiteral("Play / Pause"), QKeySequence(Qt::Key_Space), f.hasProject},
      {view, Command::commandPalette, QStringLiteral("Command Palette\u2026"),
       QKeySequence(Qt::CTRL | Qt::Key_K), f.hasProject && f.editorShown, true},
      {window, Command::mainWindow, QStringLiteral("Main Window"), QKeySequence(Qt::CTRL | Qt::Key_0), true},
      {help, Command::contactSupport, QStringLiteral("Contact Support\u2026"), {}, true},
      separator(help),
      {help, Command::website, QStringLiteral("Vexmara Website"), {}, true},
      {help, Command::privacyPolicy, QStringLiteral("Privacy Policy"), {}, true},
      {help, Command::licenceTerms, QStringLiteral("Licence Terms"), {}, true},
      separator(help),
      {help, Command::checkForUpdates, QStringLiteral("Check for Updates\u2026"), {}, f.canCheckForUpdates},
  };
}

bool playPauseApplies(const QWidget* focus) {
  if (!focus) return true;
  if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
      qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus)) {
    return false;
  }
  return true;
}

}  // namespace vx::MenuCommands
