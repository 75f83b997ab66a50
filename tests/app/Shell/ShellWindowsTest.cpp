// The main window's parts on the model the tests drive: the root view's routes and onboarding
// sheet, the delegate's window operations and reopen decision, the menu bar and the tray menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "app/DesignSystem/IconButton.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/WindowProtection.h"
#include "app/Editor/CommandMenu.h"
#include "app/Editor/EditorToolbar.h"
#include "app/Editor/EditorView.h"
#include "app/Editor/ExportSheet.h"
#include "app/Preview/PreviewPane.h"
#include "app/Recorder/RecorderController.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/CloseGuardInstaller.h"
#include "app/Shell/LaunchWindowHider.h"
#include "app/Shell/MainMenuBar.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/OpenWindowCapturer.h"
#include "app/Shell/RootView.h"
#include "app/Shell/TrayIcon.h"
#include "app/Shell/WindowCloseGuard.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"
#include "support/AppModelFixture.h"
#include "tests/app/Shell/ScriptedAlerter.h"

namespace vx {
namespace {

class ShellWindows : public testing::AppModelFixture {
 protected:
  testing::ScriptedAlerter alerter;
  void TearDown() override {
    AppDelegate::openMainWindow = nullptr;
    RecorderController::shared().releaseBar();
    windows.clear();
    delegate.reset();
  }
  AppDelegate& makeDelegate() {
    delegate = std::make_unique<AppDelegate>(*model, nullptr, &alerter);
    delegate->setExit([](int) {});
    delegate->setMainWindowMaker([this]() -> QWidget* {
      windows.push_back(std::make_unique<MainWindow>(*model, nullptr));
      delegate->registerMainWindow(windows.back().get());
      return windows.back().get();
    });
    return *delegate;
  }
  // A main window with its menus on the editor route of an open project; the editor it shows.
  EditorView* showEditorWindow(const std::string& name, MainMenuBar** menus,
                               MainMenuBar::Actions actions = {}) {
    modelWithProject(name);
    model->route.set(Route::editor);
    *menus = new MainMenuBar(*model, std::move(actions));
    windows.push_back(std::make_unique<MainWindow>(*model, *menus));
    windows.back()->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(windows.back().get()));
    return windows.back()->root()->editor();
  }
  std::unique_ptr<AppDelegate> delegate;
  std::vector<std::unique_ptr<MainWindow>> windows;
};

// A main window of the tests' own with the launch's hider behind its content.
class LaunchHiding : public ShellWindows {
 protected:
  void SetUp() override {
    ShellWindows::SetUp();
    LaunchWindowHider::resetForNewLaunch();
  }
  void TearDown() override {
    LaunchWindowHider::resetForNewLaunch();
    ShellWindows::TearDown();
  }
  std::unique_ptr<QWidget> hiddenWindow() {
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    LaunchWindowHider::placeIn(window.get(), *model);
    return window;
  }
};

TEST_F(LaunchHiding, ANormalLaunchNeverPutsTheFirstWindowOnScreenAndTakesItAwayOnTheNextTurn) {
  makeModel();
  auto first = hiddenWindow();
  first->show();
  EXPECT_TRUE(LaunchWindowHider::hasRun());
  EXPECT_TRUE(first->testAttribute(Qt::WA_DontShowOnScreen)) << "shown, but kept from the screen";
  QCoreApplication::processEvents();
  EXPECT_FALSE(first->isVisible());
  EXPECT_FALSE(first->testAttribute(Qt::WA_DontShowOnScreen)) << "a later show maps it as any window";
  first->show();
  EXPECT_TRUE(first->isVisible());
  // A window opened later in the same process is left alone.
  auto second = hiddenWindow();
  second->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(second->testAttribute(Qt::WA_DontShowOnScreen));
}

TEST_F(LaunchHiding, OpenOnboardingOrARecordingToRecoverKeepsTheFirstWindow) {
  arguments = {"/usr/bin/vexmara", "--open", "/tmp/Some.recproj"};
  makeModel();
  auto opening = hiddenWindow();
  opening->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(opening->isVisible());
  EXPECT_FALSE(opening->testAttribute(Qt::WA_DontShowOnScreen));

  LaunchWindowHider::resetForNewLaunch();
  arguments = {"/usr/bin/vexmara"};
  makeModel();
  model->showsOnboarding.set(true);
  auto onboarding = hiddenWindow();
  EXPECT_FALSE(LaunchWindowHider::hasRun()) << "a hider that never came on screen did nothing";
  onboarding->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(onboarding->isVisible());

  // A recording the last run left unfinished: the home screen offers it at once.
  LaunchWindowHider::resetForNewLaunch();
  makeModel();
  model->recordingRoad().recoverable.set({RecoveryStore::Recoverable{}});
  auto recovery = hiddenWindow();
  recovery->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(recovery->isVisible());
}

TEST_F(ShellWindows, TheOpenWindowActionIsStoredWhenAWindowComesOnScreenAndUsedWhenNoneIsLeft) {
  makeModel();
  makeDelegate();
  int opened = 0;
  auto window = std::make_unique<QWidget>();
  window->resize(400, 300);
  new OpenWindowCapturer(window.get(), [&] { ++opened; });
  EXPECT_FALSE(AppDelegate::openMainWindow) << "stored only once the window is on screen";
  window->show();
  ASSERT_TRUE(AppDelegate::openMainWindow);
  delegate->registerMainWindow(window.get());
  AppDelegate::showMainWindow();
  EXPECT_EQ(opened, 0) << "a window is left to bring forward";
  window.reset();
  AppDelegate::showMainWindow();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(windows.empty()) << "the stored action, not the fallback";
}

TEST_F(ShellWindows, TheCloseGuardInstallerGuardsItsWindowAndFollowsAMoveToAnother) {
  makeModel();
  QWidget first, second;
  InstallerView* installer = CloseGuardInstaller::placeIn(&first, *model, alerter);
  ASSERT_NE(WindowCloseGuard::of(&first), nullptr);
  EXPECT_EQ(first.focusPolicy(), Qt::StrongFocus);
  installer->setParent(&second);
  EXPECT_NE(WindowCloseGuard::of(&second), nullptr);
  // Nothing unsaved: the guarded window closes without a question.
  second.show();
  EXPECT_TRUE(second.close());
  EXPECT_TRUE(alerter.shown.empty());
}

TEST_F(ShellWindows, AProtectorProtectsTheWindowsItLandsInAndOnlyThose) {
  if (!WindowProtection::isEnabled()) GTEST_SKIP() << "VEXMARA_ALLOW_CAPTURE=1 turns protection off";
  QWidget loose;
  new WindowProtector(&loose);
  EXPECT_FALSE(WindowProtection::isProtected(&loose)) << "never on screen: nothing changed";

  QWidget first, second;
  auto* content = protectedFromCapture(new QWidget(&first));
  first.show();
  EXPECT_TRUE(WindowProtection::isProtected(&first));
  second.show();
  EXPECT_FALSE(WindowProtection::isProtected(&second));
  content->setParent(&second);
  content->show();
  EXPECT_TRUE(WindowProtection::isProtected(&second));
  EXPECT_TRUE(WindowProtection::isProtected(&first)) << "protection is never taken back";
}

TEST_F(ShellWindows, TheRootViewShowsTheEditorOnlyOnTheEditorRoute) {
  modelWithProject("Route");
  model->route.set(Route::recorder);
  RootView root(*model);
  EXPECT_EQ(root.editor(), nullptr);
  model->route.set(Route::editor);
  ASSERT_NE(root.editor(), nullptr);
  EXPECT_TRUE(root.editor()->isVisibleTo(&root));
  model->route.set(Route::welcome);
  EXPECT_EQ(root.editor(), nullptr);
  EXPECT_TRUE(root.home()->isVisibleTo(&root));
}

TEST_F(ShellWindows, TheOnboardingSheetFollowsTheModelBothWays) {
  makeModel();
  model->showsOnboarding.set(true);
  MainWindow window(*model, nullptr);
  EXPECT_EQ(window.root()->onboardingSheet(), nullptr) << "no sheet on a window that is not shown";
  window.show();
  ASSERT_NE(window.root()->onboardingSheet(), nullptr);
  EXPECT_TRUE(window.root()->onboardingSheet()->isVisible());
  // The sheet's own close (the model's flag) takes it away.
  model->showsOnboarding.set(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(window.root()->onboardingSheet(), nullptr);
  // Dismissing it any other way writes the flag.
  model->showsOnboarding.set(true);
  ASSERT_NE(window.root()->onboardingSheet(), nullptr);
  window.root()->onboardingSheet()->reject();
  EXPECT_FALSE(*model->showsOnboarding);
}

TEST_F(ShellWindows, ShowMainWindowSkipsLowWindowsAndOpensOneWhenNoneIsLeft) {
  makeModel();
  makeDelegate();
  QWidget low;
  low.resize(400, 100);
  delegate->registerMainWindow(&low);
  AppDelegate::showMainWindow();
  EXPECT_FALSE(low.isVisible());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->isVisible());
  AppDelegate::hideMainWindows();
  EXPECT_FALSE(windows[0]->isVisible());
  AppDelegate::showMainWindow();
  EXPECT_EQ(windows.size(), 1u) << "the hidden window comes back instead of a new one";
  EXPECT_TRUE(windows[0]->isVisible());
}

TEST_F(ShellWindows, TheReopenShowsTheBarOnTheHomeRouteAndTheWindowOtherwise) {
  makeModel();
  makeDelegate();
  model->route.set(Route::welcome);
  delegate->reopen();
  ASSERT_NE(RecorderController::shared().barPanel(), nullptr);
  EXPECT_TRUE(RecorderController::shared().barPanel()->isVisible());
  EXPECT_TRUE(windows.empty());
  // With the bar already there, the main window comes.
  delegate->reopen();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->isVisible());

  AppDelegate::hideMainWindows();
  RecorderController::shared().hideBar();
  model->route.set(Route::editor);
  delegate->reopen();
  EXPECT_FALSE(RecorderController::shared().barPanel()->isVisible());
  EXPECT_TRUE(windows[0]->isVisible());
}

TEST_F(ShellWindows, AFinishedRecordingHidesTheBarAndShowsTheMainWindow) {
  makeModel();
  makeDelegate();
  delegate->launch();
  QCoreApplication::processEvents();
  ASSERT_NE(RecorderController::shared().barPanel(), nullptr);
  EXPECT_TRUE(RecorderController::shared().barPanel()->isVisible());
  (*model->onProjectReady)();
  EXPECT_FALSE(RecorderController::shared().barPanel()->isVisible());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(windows[0]->isVisible());
}

// Seen from the home window: "New Recording", then a recent project opened, left the bar over the
// editor; so did a project opened from the editor after its New button. A recording's controls stay.
TEST_F(ShellWindows, AProjectOpenedWhileTheBarIsUpHidesTheBarUnlessARecordingRuns) {
  makeModel();
  makeDelegate();
  delegate->launch();
  QCoreApplication::processEvents();
  ASSERT_NE(RecorderController::shared().barPanel(), nullptr);
  QWidget* bar = RecorderController::shared().barPanel();
  ASSERT_TRUE(bar->isVisible());
  model->route.set(Route::welcome);
  open(makePackage("Opened", root / "Projects"));
  ASSERT_EQ(*model->route, Route::editor);
  EXPECT_FALSE(bar->isVisible()) << "the editor of the opened project takes over from the bar";

  RecorderController::shared().showBar();
  open(makePackage("Second", root / "Projects"));
  ASSERT_EQ((*model->document().package)->url.filename(), "Second.recproj");
  EXPECT_FALSE(bar->isVisible()) << "a project opened in the editor takes over from its New button's bar";

  RecorderController::shared().showBar();
  model->recordingRoad().captureState.set(CaptureState::recording());
  (*model->onProjectOpened)();
  EXPECT_TRUE(bar->isVisible()) << "a running recording keeps its controls";
  model->recordingRoad().captureState.set(CaptureState::idle());
}

// A later launch's open that fails leaves the bar up and brings out no main window: the error or
// the offer of a previous version is an alert of its own. A previous version taken from there comes
// on screen as any open project does.
TEST_F(ShellWindows, AHandedOverOpenThatFailsLeavesTheBarUp) {
  makeModel();
  makeDelegate();
  delegate->launch();
  QCoreApplication::processEvents();
  QWidget* bar = RecorderController::shared().barPanel();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  const Route before = *model->route;
  const auto anyWindowShown = [&] {
    return std::ranges::any_of(windows, [](const auto& w) { return w->isVisible(); });
  };

  const auto broken = root / "Projects" / "Broken.recproj";
  std::filesystem::create_directories(broken);
  std::ofstream(broken / "project.json") << "{not json";
  delegate->handOff({"--open", broken.string()});
  ASSERT_TRUE(runUntil([&] { return model->messages().errorMessage->has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(anyWindowShown()) << "the home window came out for a project that did not open";
  EXPECT_EQ(*model->route, before);
  model->messages().errorMessage.set(std::nullopt);

  const auto damaged = makePackage("Before the crash", root / "Projects");
  ASSERT_TRUE(ProjectPackage{damaged}.save(smallProject("After the crash")));
  std::filesystem::resize_file(ProjectPackage{damaged}.projectFileURL(), 40);
  delegate->handOff({"--open", damaged.string()});
  ASSERT_TRUE(runUntil([&] { return model->projectFiles().openOffer->has_value(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(anyWindowShown());

  bool done = false;
  model->projectFiles().acceptOpenOffer(**model->projectFiles().openOffer, [&] { done = true; });
  ASSERT_TRUE(runUntil([&] { return done; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(*model->route, Route::editor);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(anyWindowShown()) << "the previous version opened off screen";
}

TEST_F(ShellWindows, TheMenuBarFollowsTheModelAndItsCommandsReachIt) {
  makeModel();
  int settings = 0;
  MainMenuBar menus(*model, {.settings = [&] { ++settings; }});
  using C = MenuCommands::Command;
  EXPECT_FALSE(menus.action(C::save)->isEnabled());
  EXPECT_FALSE(menus.action(C::exportMovie)->isEnabled());
  open(makePackage("Menus", staging()));
  EXPECT_EQ(menus.action(C::save)->text(), "Keep Recording");
  EXPECT_TRUE(menus.action(C::exportMovie)->isEnabled());
  menus.action(C::exportMovie)->trigger();
  EXPECT_EQ(*model->exportRequests, 1);
  menus.action(C::settings)->trigger();
  EXPECT_EQ(settings, 1);

  rename("Edited");
  EXPECT_TRUE(menus.action(C::undo)->isEnabled());
  menus.action(C::undo)->trigger();
  EXPECT_EQ((*model->document().project)->name, "Menus");
  EXPECT_TRUE(menus.action(C::redo)->isEnabled());

  QLineEdit field;
  field.show();
  field.setFocus();
  QCoreApplication::processEvents();
  menus.action(C::playPause)->trigger();
  if (QApplication::focusWidget() == &field) {
    EXPECT_EQ(*model->playPauseRequests, 0);
  }
  field.clearFocus();
  field.hide();

  menus.action(C::save)->trigger();
  ASSERT_TRUE(pump([&] { return !*model->document().isUnsaved; }));
  EXPECT_EQ(menus.action(C::save)->text(), "Save");
}

TEST_F(ShellWindows, TheViewMenuListsThePaletteWithItsKeyAndBothOpenIt) {
  MainMenuBar* menus = nullptr;
  EditorView* editor = showEditorWindow("Palette", &menus);
  ASSERT_NE(editor, nullptr);
  QAction* palette = menus->action(MenuCommands::Command::commandPalette);
  ASSERT_NE(palette, nullptr);
  // The key is shown beside the title, while the editor holds it.
  EXPECT_EQ(palette->text(), "Command Palette\u2026\tCtrl+K");
  EXPECT_TRUE(palette->shortcut().isEmpty());
  EXPECT_TRUE(palette->isEnabled());
  palette->trigger();
  QCoreApplication::processEvents();
  ASSERT_NE(editor->commandMenu(), nullptr);
  EXPECT_EQ(editor->commandMenu()->shortcutLabel()->text(), "Ctrl+K");
  palette->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(editor->commandMenu(), nullptr);
  // The key, shown in the menu, still reaches the editor: the window holds one Ctrl+K, not two.
  QTest::keyClick(editor, Qt::Key_K, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_NE(editor->commandMenu(), nullptr);
  model->route.set(Route::welcome);
  menus->refresh();
  EXPECT_FALSE(palette->isEnabled());
}

// The editor's own keys that the menus show: the window holds each once, so the key still acts.
TEST_F(ShellWindows, TheEditorsKeysShownInTheMenusActInTheMainWindow) {
  MainMenuBar* menus = nullptr;
  EditorView* editor = showEditorWindow("Keys", &menus);
  ASSERT_NE(editor, nullptr);
  QAction* exporting = menus->action(MenuCommands::Command::exportMovie);
  ASSERT_NE(exporting, nullptr);
  EXPECT_EQ(exporting->text(), "Export\u2026\tCtrl+E");
  QTest::keyClick(editor, Qt::Key_E, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_NE(editor->exportSheet(), nullptr);
  editor->exportSheet()->reject();
}

// Alt and a menu's first letter open that menu from the editor, and the arrow keys and Return run
// an item from there: the menus work without the pointer.
TEST_F(ShellWindows, AltAndTheFirstLetterOpenEachMenu) {
  MainMenuBar* menus = nullptr;
  EditorView* editor = showEditorWindow("Menu letters", &menus);
  ASSERT_NE(editor, nullptr);
  windows.back()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(windows.back().get()));
  // Each key goes where the keyboard's would: to an open menu, else to the focus.
  const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    QTest::keyClick(to ? to : editor, key, mods);
    QCoreApplication::processEvents();
  };
  const auto openMenu = [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
  const std::vector<std::pair<Qt::Key, QString>> letters = {{Qt::Key_F, "File"},
                                                            {Qt::Key_E, "Edit"},
                                                            {Qt::Key_V, "View"},
                                                            {Qt::Key_W, "Window"},
                                                            {Qt::Key_H, "Help"}};
  for (const auto& [key, title] : letters) {
    press(key, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 5000))
        << "Alt+" << QKeySequence(key).toString().toStdString() << " opened no menu";
    EXPECT_EQ(openMenu()->title().remove(QLatin1Char('&')), title);
    // Out of the menu, then out of the menu bar.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_EQ(openMenu(), nullptr);
  }
  // File's "Export…" by keys alone: Alt+F, then down to the item, then Return.
  press(Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, 5000));
  QMenu* file = openMenu();
  QAction* exporting = menus->action(MenuCommands::Command::exportMovie);
  for (int i = 0; i < 8 && file->activeAction() != exporting; ++i) press(Qt::Key_Down);
  ASSERT_EQ(file->activeAction(), exporting);
  press(Qt::Key_Return);
  ASSERT_NE(editor->exportSheet(), nullptr);
  editor->exportSheet()->reject();
}

// Space presses the button that Tab reached, in place of the window's Play / Pause; with a button
// that was clicked last, Space is Play / Pause again.
TEST_F(ShellWindows, SpacePressesTheButtonTheKeyboardIsOn) {
  MainMenuBar* menus = nullptr;
  EditorView* editor = showEditorWindow("Space", &menus);
  ASSERT_NE(editor, nullptr);
  windows.back()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(windows.back().get()));
  StyledButton* exporting = editor->toolbar()->actionButtons().back();
  ASSERT_EQ(exporting->text(), "Export");
  editor->toolbar()->backButton()->setFocus();
  for (int i = 0; i < 12 && QApplication::focusWidget() != exporting; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), exporting);
  QTest::keyClick(exporting, Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_EQ(*model->playPauseRequests, 0);
  ASSERT_NE(editor->exportSheet(), nullptr) << "Space did not press the button";
  editor->exportSheet()->reject();
  QCoreApplication::processEvents();

  QTest::mouseClick(editor->previewPane(), Qt::LeftButton);
  editor->toolbar()->backButton()->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCoreApplication::processEvents();
  EXPECT_EQ(*model->playPauseRequests, 1);
}

// Escape out of an open menu leaves the menu bar holding the keyboard, as Qt does for its keyboard
// navigation; the editor's keys shown in the menus act from there as well.
TEST_F(ShellWindows, TheEditorsKeysActAfterAMenuIsLeftWithEscape) {
  MainMenuBar* menus = nullptr;
  EditorView* editor = showEditorWindow("Menu keys", &menus);
  ASSERT_NE(editor, nullptr);
  windows.back()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(windows.back().get()));
  QMenu* file = nullptr;
  for (QObject* holder : menus->action(MenuCommands::Command::exportMovie)->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(holder)) file = menu;
  }
  ASSERT_NE(file, nullptr);
  menus->setActiveAction(file->menuAction());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
  QTest::keyClick(file, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ASSERT_FALSE(file->isVisible());
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
  QCoreApplication::processEvents();
  ASSERT_NE(editor->exportSheet(), nullptr)
      << "Ctrl+E did nothing with the keyboard on " << focus->metaObject()->className();
  editor->exportSheet()->reject();
}

// A sheet is modal over the main window, whose own shortcuts it shadows; Ctrl+Q quits all the same.
TEST_F(ShellWindows, CtrlQQuitsWhileTheReadyOrTheExportSheetIsUp) {
  MainMenuBar* menus = nullptr;
  int quits = 0;
  EditorView* editor = showEditorWindow("Sheets", &menus, {.quit = [&] { ++quits; }});
  ASSERT_NE(editor, nullptr);
  const auto quitFrom = [&](QDialog* sheet) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(sheet));
    sheet->activateWindow();
    QTest::keyClick(sheet->focusWidget() ? sheet->focusWidget() : sheet, Qt::Key_Q, Qt::ControlModifier);
    QCoreApplication::processEvents();
  };
  model->showsReadySheet.set(true);
  QCoreApplication::processEvents();
  ASSERT_NE(editor->readySheet(), nullptr);
  quitFrom(editor->readySheet());
  EXPECT_EQ(quits, 1);
  model->showsReadySheet.set(false);
  QCoreApplication::processEvents();
  editor->openExport();
  ASSERT_NE(editor->exportSheet(), nullptr);
  quitFrom(editor->exportSheet());
  EXPECT_EQ(quits, 2);
  editor->exportSheet()->reject();
}

TEST_F(ShellWindows, TheTrayMenuFollowsTheCaptureState) {
  makeModel();
  int quits = 0;
  TrayIcon tray(model->recordingRoad(), {.quit = [&] { ++quits; }});
  const auto titles = [&] {
    QStringList list;
    for (QAction* action : tray.menu()->actions()) {
      if (!action->isSeparator()) list << action->text();
    }
    return list;
  };
  EXPECT_EQ(titles(), (QStringList{"New Recording", "Open Projects", "Quit Vexmara"}));
  tray.menu()->actions().back()->trigger();
  EXPECT_EQ(quits, 1);
  model->recordingRoad().captureState.set(CaptureState::countdown(2));
  EXPECT_EQ(titles(), QStringList{QString::fromUtf8("Starting in 2\u2026")});
  EXPECT_FALSE(tray.menu()->actions().front()->isEnabled());
  model->recordingRoad().captureState.set(CaptureState::recording());
  model->recordingRoad().recordingDuration.set(61);
  EXPECT_EQ(titles().front(), QString::fromUtf8("Recording \u2014 1:01"));
}

}  // namespace
}  // namespace vx
