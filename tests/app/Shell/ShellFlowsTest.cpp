// The quit decision, the unsaved-recording prompt and the close guard with a scripted alerter, on the
// application model the tests drive.

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include "app/Agent/AgentErrorHold.h"
#include "app/Editor/UnsavedRecordingPrompt.h"
#include "app/Shell/AppDelegate.h"
#include "app/Shell/CloseGuardInstaller.h"
#include "app/Shell/ModelAlerts.h"
#include "app/Shell/WindowCloseGuard.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/RecordingRoad.h"
#include "support/AppModelFixture.h"
#include "tests/app/Shell/ScriptedAlerter.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class ShellFlows : public testing::AppModelFixture {
 protected:
  testing::ScriptedAlerter alerter;
  std::optional<int> exitCode;

  AppDelegate& delegate() {
    if (!delegate_) {
      delegate_ = std::make_unique<AppDelegate>(*model, nullptr, &alerter);
      delegate_->setExit([this](int code) { exitCode = code; });
    }
    return *delegate_;
  }
  // An unsaved recording in the staging folder, open.
  fs::path openUnsaved(const std::string& name = "Demo") {
    makeModel();
    const fs::path url = makePackage(name, staging());
    open(url);
    EXPECT_TRUE(*model->document().isUnsaved);
    return url;
  }
  void TearDown() override { delegate_.reset(); }

 private:
  std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(ShellFlows, QuittingIdleWithoutAProjectEndsAtOnceWithoutAQuestion) {
  makeModel();
  delegate().quit();
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(alerter.shown.empty());
}

TEST_F(ShellFlows, KeepWorkingCancelsAnExportQuitAndQuitGoesOn) {
  modelWithProject();
  model->exporting().isExporting.set(true);
  alerter.answer("Keep Working");
  delegate().quit();
  EXPECT_FALSE(exitCode);
  ASSERT_EQ(alerter.shown.size(), 1u);
  EXPECT_EQ(alerter.shown[0].alert.title, "An export is still running. Quit and stop it?");
  EXPECT_FALSE(delegate().isQuitting());

  alerter.answer("Quit");
  delegate().quit();
  EXPECT_EQ(exitCode, 0);
}

TEST_F(ShellFlows, AKeptProjectWithChangesIsWrittenBeforeTheQuit) {
  modelWithProject();
  rename("Changed");
  delegate().quit();
  EXPECT_FALSE(exitCode) << "the quit waits for the write";
  ASSERT_TRUE(waitForWrites(1));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(probe.written.back().name, "Changed");
}

TEST_F(ShellFlows, AFlushThatFailsCancelsTheQuitUntilQuitAnyway) {
  modelWithProject();
  rename("Changed");
  probe.setFail(true);
  alerter.answer("Keep Working");
  delegate().quit();
  ASSERT_TRUE(runUntil([&] { return !alerter.shown.empty(); }));
  settle();
  EXPECT_FALSE(exitCode);
  EXPECT_EQ(alerter.shown[0].alert.title, "Your changes couldn't be saved.");
  EXPECT_TRUE(*model->document().isDirty);
  // The model's error is in the question, not in a second alert after it.
  EXPECT_FALSE(model->messages().errorMessage->has_value());

  alerter.answer("Quit Anyway");
  delegate().quit();
  ASSERT_TRUE(runUntil([&] { return exitCode.has_value(); }));
  EXPECT_EQ(alerter.shown.size(), 2u);
}

TEST_F(ShellFlows, QuittingWithAnUnsavedRecordingAsksAndEachAnswerDoesItsPart) {
  const fs::path url = openUnsaved("Take \"one\"");
  alerter.answer("Cancel");
  delegate().quit();
  ASSERT_EQ(alerter.shown.size(), 1u);
  EXPECT_EQ(alerter.shown[0].alert.title, QString::fromUtf8("Keep \u201cTake \"one\"\u201d?"));
  EXPECT_FALSE(exitCode);
  EXPECT_TRUE(fs::exists(url));

  alerter.answer("Delete");
  delegate().quit();
  EXPECT_EQ(exitCode, 0);
  settle();
  EXPECT_FALSE(fs::exists(url));
  EXPECT_FALSE(model->document().project->has_value());
}

TEST_F(ShellFlows, SavingTheUnsavedRecordingMovesItIntoTheProjectsBeforeTheQuit) {
  const fs::path url = openUnsaved();
  alerter.answer("Save");
  delegate().quit();
  ASSERT_TRUE(pump([&] { return exitCode.has_value(); }));
  EXPECT_FALSE(fs::exists(url));
  EXPECT_FALSE(*model->document().isUnsaved);
  ASSERT_TRUE(model->document().package->has_value());
  EXPECT_EQ((*model->document().package)->url.parent_path(), root / "Projects");
}

// The kept project's card on the home screen shows its picture: the icon and thumbnail are made as
// the quit keeps it, since the place remembered before the question was that of an unsaved recording.
TEST_F(ShellFlows, SavingTheUnsavedRecordingAtTheQuitMakesItsIcon) {
  openUnsaved();
  std::vector<bool> unsavedWhenRefreshed;
  model->projectFiles().refreshProjectIcon.set(
      [&] { unsavedWhenRefreshed.push_back(*model->document().isUnsaved); });
  alerter.answer("Save");
  delegate().quit();
  ASSERT_TRUE(pump([&] { return exitCode.has_value(); }));
  EXPECT_EQ(unsavedWhenRefreshed, std::vector<bool>{false});
}

TEST_F(ShellFlows, AQuitWithoutQuestionsWritesThePendingEditAndAsksNothing) {
  openUnsaved();
  rename("Pending");
  delegate().quitWithoutQuestions();
  ASSERT_TRUE(pump([&] { return exitCode.has_value(); }));
  EXPECT_TRUE(alerter.shown.empty());
  EXPECT_EQ(probe.written.back().name, "Pending");
}

TEST_F(ShellFlows, TheUnsavedPromptWithoutARecordingRunsOnAtOnce) {
  makeModel();
  model->document().isUnsaved.set(true);
  int then = 0, cancelled = 0;
  UnsavedRecordingPrompt::guardLeaving(
      *model, alerter, nullptr, [&] { ++cancelled; }, [&] { ++then; });
  EXPECT_EQ(then, 1);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(alerter.shown.empty());
}

TEST_F(ShellFlows, EscapeInThePromptRunsOnlyTheCancelAction) {
  openUnsaved();
  int then = 0, cancelled = 0;
  UnsavedRecordingPrompt::guardLeaving(
      *model, alerter, nullptr, [&] { ++cancelled; }, [&] { ++then; });
  EXPECT_EQ(alerter.shown.size(), 1u);
  EXPECT_EQ(then, 0);
  EXPECT_EQ(cancelled, 1);
  // Without a cancel action nothing happens at all.
  UnsavedRecordingPrompt::guardLeaving(*model, alerter, nullptr, {}, [&] { ++then; });
  EXPECT_EQ(then, 0);
  EXPECT_TRUE(*model->document().isUnsaved);
}

TEST_F(ShellFlows, AMainWindowWithAnUnsavedRecordingClosesOnlyAfterTheAnswer) {
  openUnsaved();
  QWidget window;
  delegate().registerMainWindow(&window);
  CloseGuardInstaller::placeIn(&window, *model, alerter);
  window.show();
  alerter.answer("Cancel");
  EXPECT_FALSE(window.close());
  EXPECT_TRUE(window.isVisible());

  alerter.answer("Delete");
  EXPECT_FALSE(window.close()) << "the close waits for the answer, then happens unguarded";
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(model->document().project->has_value());

  // Nothing unsaved: no question.
  window.show();
  EXPECT_TRUE(window.close());
  EXPECT_EQ(alerter.shown.size(), 2u);
}

TEST(WindowCloseGuardTest, ASecondInstallReplacesTheFirst) {
  QWidget window;
  int first = 0, second = 0;
  WindowCloseGuard::install(&window, [&](QWidget*) {
    ++first;
    return false;
  });
  WindowCloseGuard* guard = WindowCloseGuard::install(&window, [&](QWidget*) {
    ++second;
    return false;
  });
  EXPECT_EQ(window.findChildren<WindowCloseGuard*>().size(), 1);
  EXPECT_EQ(WindowCloseGuard::of(&window), guard);
  window.show();
  EXPECT_FALSE(window.close());
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  WindowCloseGuard::closeUnguarded(&window);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(second, 1);
}

TEST_F(ShellFlows, ErrorsAndNoticesAreShownOnceEachAndClearedByOK) {
  makeModel();
  ModelAlerts alerts(*model, alerter, [] { return nullptr; });
  model->messages().errorMessage.set("The <b>file</b> is gone.");
  ASSERT_EQ(alerter.shown.size(), 1u);
  EXPECT_EQ(alerter.shown[0].alert, ModelAlerts::errorAlert("The <b>file</b> is gone."));
  EXPECT_EQ(alerter.shown[0].alert.title, "Something went wrong");
  EXPECT_FALSE(model->messages().errorMessage->has_value());
  model->messages().notice.set(Notice{"Saved", "All good."});
  ASSERT_EQ(alerter.shown.size(), 2u);
  EXPECT_EQ(alerter.shown[1].alert.title, "Saved");
  EXPECT_EQ(alerter.shown[1].alert.buttons, std::vector<QString>{"OK"});
  EXPECT_FALSE(model->messages().notice->has_value());

  // An offer of a package that did not open, cancelled: it goes, and nothing else happens.
  alerter.answer("Cancel");
  model->projectFiles().openOffer.set(
      OpenOffer{OpenOffer::Kind::recordingInPackage, "/nowhere/Demo.recproj", "gone"});
  ASSERT_EQ(alerter.shown.size(), 3u);
  EXPECT_EQ(alerter.shown[2].alert.title, "The project file is missing");
  EXPECT_EQ(alerter.shown[2].alert.buttons, (std::vector<QString>{"Recover Recording", "Cancel"}));
  EXPECT_FALSE(model->projectFiles().openOffer->has_value());
  EXPECT_FALSE(model->messages().errorMessage->has_value());
}

TEST_F(ShellFlows, AnErrorAnAgentOperationAnswersNeverComesUpAndOneItLeavesComesUpAfterIt) {
  makeModel();
  AgentErrorHold hold;
  ModelAlerts alerts(
      *model, alerter, [] { return nullptr; }, &hold);
  hold.running.set(1);
  model->messages().errorMessage.set("Could not write the recording: no segments");
  EXPECT_TRUE(alerter.shown.empty());
  EXPECT_EQ(AgentErrorHold::take(model->messages(), "Fallback."),
            "Could not write the recording: no segments");
  EXPECT_EQ(AgentErrorHold::take(model->messages(), "Fallback."), "Fallback.");
  hold.running.set(0);
  EXPECT_TRUE(alerter.shown.empty());

  // One the operation did not answer with waits for its end.
  hold.running.set(2);
  model->messages().errorMessage.set("The microphone was lost.");
  hold.running.set(1);
  EXPECT_TRUE(alerter.shown.empty());
  hold.running.set(0);
  ASSERT_EQ(alerter.shown.size(), 1u);
  EXPECT_EQ(alerter.shown[0].alert, ModelAlerts::errorAlert("The microphone was lost."));

  // So does one of a recording an agent started, while it runs.
  model->recordingRoad().recordingStartedBy.set("Claude Code");
  model->recordingRoad().captureState.set(CaptureState::recording());
  model->messages().errorMessage.set("The microphone went away.");
  EXPECT_EQ(alerter.shown.size(), 1u);
  model->recordingRoad().captureState.set(CaptureState::finishing());
  EXPECT_EQ(alerter.shown.size(), 1u);
  model->recordingRoad().recordingStartedBy.set(std::nullopt);
  ASSERT_EQ(alerter.shown.size(), 2u);
  EXPECT_EQ(alerter.shown[1].alert, ModelAlerts::errorAlert("The microphone went away."));
  // One that ended on its own, with nobody's call to answer, is the person's.
  model->recordingRoad().recordingStartedBy.set("Claude Code");
  model->messages().errorMessage.set("The display went away.");
  model->recordingRoad().captureState.set(CaptureState::idle());
  ASSERT_EQ(alerter.shown.size(), 3u);
}

}  // namespace
}  // namespace vx
