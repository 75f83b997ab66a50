// The shell's view states as tables: the quit decision, the menus, the tray, window protection,
// the support e-mail and the update gate.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QUrlQuery>

#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Shell/MenuCommands.h"
#include "app/Shell/QuitDecision.h"
#include "app/Shell/Support.h"
#include "app/Shell/TrayMenu.h"
#include "app/Shell/UpdateController.h"
#include "platform/display/WindowProtectionMark.h"

namespace vx {
namespace {

using Kind = CaptureState::Kind;

TEST(QuitDecisionTable, QuestionTextsFollowTheCaptureStateAndTheExport) {
  struct Case {
    Kind capture;
    bool exporting;
    std::optional<QString> title;
    QString message;
  };
  const QString recording = "A recording is in progress. Quit and lose it?";
  const QString exporting = "An export is still running. Quit and stop it?";
  const QString unfinished = "The video file won't be finished.";
  const QString lost = "What has been recorded so far won't be kept.";
  const std::vector<Case> cases = {
      {Kind::idle, false, std::nullopt, {}},          {Kind::countdown, false, recording, lost},
      {Kind::recording, false, recording, lost},      {Kind::paused, false, recording, lost},
      {Kind::finishing, false, recording, lost},      {Kind::idle, true, exporting, unfinished},
      {Kind::recording, true, recording, unfinished},
  };
  for (const Case& c : cases) {
    const auto question = QuitDecision::question({.capture = c.capture, .exporting = c.exporting});
    ASSERT_EQ(question.has_value(), c.title.has_value()) << static_cast<int>(c.capture);
    if (!question) continue;
    EXPECT_EQ(question->title, *c.title);
    EXPECT_EQ(question->message, c.message);
    EXPECT_EQ(question->buttons, (std::vector<QString>{"Keep Working", "Quit"}));
    EXPECT_EQ(question->defaultButton, QuitDecision::kKeepWorking);
    EXPECT_EQ(question->escapeAnswer(), QuitDecision::kKeepWorking);
  }
}

TEST(QuitDecisionTable, StepsAfterTheQuestionFollowDirtyUnsavedAndProject) {
  struct Case {
    bool dirty, unsaved, hasProject;
    QuitDecision::Plan plan;
  };
  using S = QuitDecision::Step;
  const std::vector<Case> cases = {
      {false, false, false, {true, S::quit}},
      {false, false, true, {true, S::quit}},
      {true, false, true, {false, S::flushThenQuit}},
      {false, true, true, {true, S::askAboutUnsaved}},
      {true, true, true, {false, S::askAboutUnsaved}},
      // Flagged unsaved without a project: nothing to ask about.
      {false, true, false, {true, S::quit}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuitDecision::plan({.dirty = c.dirty, .unsaved = c.unsaved, .hasProject = c.hasProject}),
              c.plan)
        << c.dirty << c.unsaved << c.hasProject;
  }
  EXPECT_TRUE(QuitDecision::quitsAfterFlush(false));
  EXPECT_FALSE(QuitDecision::quitsAfterFlush(true));
  const Alert failed = QuitDecision::unwrittenChanges("The disk is full.");
  EXPECT_EQ(failed.title, "Your changes couldn't be saved.");
  EXPECT_TRUE(failed.message.startsWith("The disk is full.\n\n"));
  EXPECT_EQ(failed.buttons, (std::vector<QString>{"Keep Working", "Quit Anyway"}));
  EXPECT_EQ(failed.escapeAnswer(), QuitDecision::kKeepWorking);
}

TEST(UnsavedPromptTable, TheNameStandsUnchangedBetweenTypographicQuotes) {
  EXPECT_EQ(UnsavedRecordingPrompt::alert("Demo \"one\" <b>x</b>").title,
            QString::fromUtf8("Keep \u201cDemo \"one\" <b>x</b>\u201d?"));
  EXPECT_EQ(UnsavedRecordingPrompt::alert("").title, QString::fromUtf8("Keep \u201c\u201d?"));
  const Alert alert = UnsavedRecordingPrompt::alert("Demo");
  EXPECT_EQ(alert.message,
            "This recording has not been saved. Delete removes the project with its recording and edits; "
            "videos you exported stay where you saved them.");
  EXPECT_EQ(alert.buttons, (std::vector<QString>{"Save", "Delete", "Cancel"}));
  EXPECT_EQ(alert.destructiveButton, 1);
  using C = UnsavedRecordingPrompt::Choice;
  EXPECT_EQ(UnsavedRecordingPrompt::choiceFor(0), C::keep);
  EXPECT_EQ(UnsavedRecordingPrompt::choiceFor(1), C::discard);
  EXPECT_EQ(UnsavedRecordingPrompt::choiceFor(2), C::cancel);
  EXPECT_EQ(UnsavedRecordingPrompt::choiceFor(alert.escapeAnswer()), C::cancel);
}

struct MenuRow {
  QString title;
  bool enabled;
};

std::map<MenuCommands::Command, MenuRow> rows(const MenuCommands::Facts& facts) {
  std::map<MenuCommands::Command, MenuRow> result;
  for (const auto& item : MenuCommands::items(facts)) {
    if (item.command != MenuCommands::Command::separator) result[item.command] = {item.title, item.enabled};
  }
  return result;
}

TEST(MenuCommandsTable, TitlesAndEnabledStatesFollowTheModel) {
  using C = MenuCommands::Command;
  const auto none = rows({});
  EXPECT_FALSE(none.at(C::save).enabled);
  EXPECT_FALSE(none.at(C::exportMovie).enabled);
  EXPECT_FALSE(none.at(C::playPause).enabled);
  EXPECT_FALSE(none.at(C::undo).enabled);
  EXPECT_FALSE(none.at(C::redo).enabled);
  EXPECT_FALSE(none.at(C::checkForUpdates).enabled);
  for (const C always : {C::newRecording, C::openProject, C::mainWindow, C::contactSupport, C::website,
                         C::privacyPolicy, C::licenceTerms, C::settings, C::quit}) {
    EXPECT_TRUE(none.at(always).enabled) << none.at(always).title.toStdString();
  }
  EXPECT_EQ(none.at(C::save).title, "Save");

  const auto home = rows({.hasProject = true, .canUndo = true});
  EXPECT_TRUE(home.at(C::save).enabled);
  EXPECT_FALSE(home.at(C::exportMovie).enabled);
  EXPECT_TRUE(home.at(C::playPause).enabled);
  EXPECT_TRUE(home.at(C::undo).enabled);
  EXPECT_FALSE(home.at(C::redo).enabled);

  EXPECT_EQ(home.at(C::undo).title, "Undo");
  EXPECT_EQ(home.at(C::redo).title, "Redo");

  const auto editor = rows({.hasProject = true, .unsaved = true, .editorShown = true, .canUndo = true,
                            .canRedo = true, .undoLabel = "Add Zoom", .redoLabel = "Cut & Move"});
  EXPECT_EQ(editor.at(C::undo).title, "Undo Add Zoom") << "named after the edit it undoes";
  EXPECT_EQ(editor.at(C::redo).title, "Redo Cut && Move") << "an ampersand is shown, not a mnemonic";
  EXPECT_EQ(editor.at(C::save).title, "Keep Recording");
  EXPECT_TRUE(editor.at(C::exportMovie).enabled);
  EXPECT_TRUE(editor.at(C::redo).enabled);
  EXPECT_FALSE(none.at(C::commandPalette).enabled);
  EXPECT_FALSE(home.at(C::commandPalette).enabled) << "the palette is the editor's";
  EXPECT_TRUE(editor.at(C::commandPalette).enabled);

  std::map<C, QKeySequence> shortcuts;
  for (const auto& item : MenuCommands::items({})) shortcuts[item.command] = item.shortcut;
  EXPECT_EQ(shortcuts.at(C::settings).toString(QKeySequence::PortableText), "Ctrl+,");
  EXPECT_EQ(shortcuts.at(C::redo).toString(QKeySequence::PortableText), "Ctrl+Shift+Z");
  EXPECT_EQ(shortcuts.at(C::quit).toString(QKeySequence::PortableText), "Ctrl+Q");
  EXPECT_EQ(shortcuts.at(C::mainWindow).toString(QKeySequence::PortableText), "Ctrl+0");
  EXPECT_EQ(shortcuts.at(C::playPause).toString(QKeySequence::PortableText), "Space");
}

TEST(MenuCommandsTable, TheSpaceBarIsLeftToTextFields) {
  QLineEdit field;
  QPushButton button;
  EXPECT_FALSE(MenuCommands::playPauseApplies(&field));
  EXPECT_TRUE(MenuCommands::playPauseApplies(&button));
  EXPECT_TRUE(MenuCommands::playPauseApplies(nullptr));
}

TEST(TrayMenuTable, ItemsAndSymbolFollowTheCaptureState) {
  using A = TrayMenu::Action;
  using Items = std::vector<TrayMenu::Item>;
  EXPECT_EQ(TrayMenu::items(CaptureState::countdown(3), 0),
            (Items{{QString::fromUtf8("Starting in 3\u2026"), A::none}}));
  EXPECT_EQ(TrayMenu::items(CaptureState::recording(), 75),
            (Items{{QString::fromUtf8("Recording \u2014 1:15"), A::none},
                   {"Pause", A::pause},
                   {"Stop", A::stop},
                   {"", A::separator},
                   {"Discard", A::discard}}));
  EXPECT_EQ(
      TrayMenu::items(CaptureState::paused(), 3725),
      (Items{
          {QString::fromUtf8("Paused \u2014 1:02:05"), A::none}, {"Resume", A::resume}, {"Stop", A::stop}}));
  const Items idle{{"New Recording", A::newRecording},
                   {"Open Projects", A::openProjects},
                   {"", A::separator},
                   {"Quit Vexmara", A::quit}};
  EXPECT_EQ(TrayMenu::items(CaptureState::idle(), 9), idle);
  EXPECT_EQ(TrayMenu::items(CaptureState::finishing(), 9), idle);

  EXPECT_EQ(TrayMenu::symbol(CaptureState::countdown(1)), "timer");
  EXPECT_EQ(TrayMenu::symbol(CaptureState::recording()), "record.circle.fill");
  EXPECT_EQ(TrayMenu::symbol(CaptureState::paused()), "pause.circle.fill");
  EXPECT_EQ(TrayMenu::symbol(CaptureState::idle()), "record.circle");
  EXPECT_EQ(TrayMenu::symbol(CaptureState::finishing()), "record.circle");
}

TEST(WindowProtectionTable, OnlyExactlyOneSwitchesItOff) {
  EXPECT_TRUE(WindowProtectionMark::isEnabled(nullptr));
  EXPECT_FALSE(WindowProtectionMark::isEnabled("1"));
  for (const char* value : {"0", "true", "yes", " 1", "1 ", "01", "", "11"}) {
    EXPECT_TRUE(WindowProtectionMark::isEnabled(value)) << '"' << value << '"';
  }
}

TEST(SupportTable, TheMailCarriesTheSubjectAndTheFactsIntact) {
  const Support::Facts facts{
      .version = "0.1.0", .build = "7", .system = "Debian GNU/Linux 12 (bookworm)", .machine = "ThinkPad X1"};
  EXPECT_EQ(Support::contactBody(facts),
            "\n\n---\nPlease keep the lines below; they save a round trip.\nVexmara 0.1.0 (7)\n"
            "Debian GNU/Linux 12 (bookworm)\nThinkPad X1");
  const QString subject = QString::fromUtf8("Help & more = 50% + \u00fcber\nline two");
  const QUrl url = Support::contactURL(subject, facts);
  ASSERT_TRUE(url.isValid());
  EXPECT_EQ(url.scheme(), "mailto");
  EXPECT_EQ(url.path(), Support::mailbox());
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), subject);
  EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), Support::contactBody(facts));
  EXPECT_EQ(query.queryItems().size(), 2);

  const Support::Facts unknown;
  EXPECT_TRUE(Support::contactBody(unknown).contains("Vexmara ? (?)\n"));
  EXPECT_TRUE(Support::contactBody(unknown).endsWith("\ncomputer"));

  EXPECT_EQ(
      Support::systemLine("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
      "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(Support::systemLine("NAME=Fedora\nVERSION_ID=40\n"), "Fedora 40");
  EXPECT_EQ(Support::systemLine(""), "Linux");
  EXPECT_EQ(Support::machineName("ThinkPad X1 Carbon\n"), "ThinkPad X1 Carbon");
  EXPECT_EQ(Support::machineName("  \n"), "computer");

  EXPECT_EQ(Support::site().toString(), "https://" + Support::site().host() + "/");
  EXPECT_EQ(Support::privacy().path(), "/privacy");
  // The licence text: the system's copy where it is a file, never a folder or nothing.
  EXPECT_EQ(Support::terms(QStringLiteral("/usr/share/common-licenses/GPL-3")),
            QUrl::fromLocalFile(QStringLiteral("/usr/share/common-licenses/GPL-3")));
  EXPECT_EQ(Support::terms(QStringLiteral("/usr/share/common-licenses")).toString(),
            "https://www.gnu.org/licenses/gpl-3.0.html");
  EXPECT_EQ(Support::terms(QStringLiteral("/nonexistent/GPL-3")).toString(), "https://www.gnu.org/licenses/gpl-3.0.html");
  EXPECT_EQ(Support::privacy().scheme(), "https");
}

TEST(UpdateGateTable, OnlyAnHttpsFeedWithAKeyConfiguresUpdates) {
  struct Case {
    QString feed, key;
    bool configured;
  };
  const std::vector<Case> cases = {
      {"", "", false},
      {"https://updates.example/appcast.xml", "", false},
      {"", "key", false},
      {"https://updates.example/appcast.xml", "key", true},
      {"http://updates.example/appcast.xml", "key", false},
      {"not a url", "key", false},
      {"https://", "key", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateController::isConfigured(c.feed, c.key), c.configured) << c.feed.toStdString();
  }
  // This build has none, so the item stays disabled and nothing is asked.
  EXPECT_FALSE(UpdateController::shared().isConfigured());
  EXPECT_FALSE(CheckForUpdatesModel(nullptr).canCheck());
  std::unique_ptr<QAction> item(CheckForUpdatesButton::make(nullptr));
  EXPECT_EQ(item->text(), QString::fromUtf8("Check for Updates\u2026"));
  EXPECT_FALSE(item->isEnabled());
}

}  // namespace
}  // namespace vx
