// The main window's parts on the model the tests drive: the root view's routes and onboarding
// sheet, the delegate's window operations and reopen decision, the menu bar and the tray menu.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>

#include "app/Editor/EditorView.h"
#include "app/Recorder/RecorderController.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/LaunchWindowHider.h"
#include "app/Shell/MainMenuBar.h"
#include "app/Shell/MainWindow.h"
#include "app/Shell/RootView.h"
#include "app/Shell/TrayIcon.h"
#include "support/AppModelFixture.h"
#include "tests/app/Shell/ScriptedAlerter.h"

namespace vx {
namespace {

class ShellWindows : public testing::AppModelFixture {
 protected:
  testing::ScriptedAlerter alerter;
  void TearDown() override {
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
  std::unique_ptr<AppDelegate> delegate;
  std::vector<std::unique_ptr<MainWindow>> windows;
};

TEST(LaunchWindowHiderTable, OnlyOpenOrOnboardingShowsTheFirstWindow) {
  EXPECT_FALSE(LaunchWindowHider::keepsFirstWindow(false, false));
  EXPECT_TRUE(LaunchWindowHider::keepsFirstWindow(true, false));
  EXPECT_TRUE(LaunchWindowHider::keepsFirstWindow(false, true));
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
  EXPECT_EQ((*model->project)->name, "Menus");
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
  ASSERT_TRUE(pump([&] { return !*model->isUnsaved; }));
  EXPECT_EQ(menus.action(C::save)->text(), "Save");
}

TEST_F(ShellWindows, TheTrayMenuFollowsTheCaptureState) {
  makeModel();
  int quits = 0;
  TrayIcon tray(*model, {.quit = [&] { ++quits; }});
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
  model->captureState.set(CaptureState::countdown(2));
  EXPECT_EQ(titles(), QStringList{QString::fromUtf8("Starting in 2\u2026")});
  EXPECT_FALSE(tray.menu()->actions().front()->isEnabled());
  model->captureState.set(CaptureState::recording());
  model->recordingDuration.set(61);
  EXPECT_EQ(titles().front(), QString::fromUtf8("Recording \u2014 1:01"));
}

}  // namespace
}  // namespace vx
