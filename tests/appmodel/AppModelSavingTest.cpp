#include <gtest/gtest.h>

#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;

class AppModelSaving : public AppModelFixture {
 protected:
  DemoProject onDisk() { return *ProjectPackage{model->document().package->value().url}.load(); }
};

TEST_F(AppModelSaving, TenEditsATenthOfASecondApartGiveOneWriteSevenTenthsAfterTheLast) {
  AppModel& m = modelWithProject();
  for (int i = 0; i < 10; ++i) {
    rename("Take " + std::to_string(i));
    advance(i < 9 ? 0.1 : 0.69);
  }
  EXPECT_EQ(probe.count(), 0);
  EXPECT_TRUE(m.document().isDirty.get());

  clock.advanceSeconds(0.01);
  ASSERT_TRUE(waitForWrites(1));
  EXPECT_EQ(onDisk().name, "Take 9");
  EXPECT_FALSE(m.document().isDirty.get());

  advance(5);
  settle();
  EXPECT_EQ(probe.count(), 1);
}

TEST_F(AppModelSaving, ASuccessfulSaveCleansTheProjectThoughTheFileIsStamped) {
  AppModel& m = modelWithProject();
  rename("Stamped");
  bool saved = false;
  m.projectFiles().save([&] { saved = true; });
  ASSERT_TRUE(runUntil([&] { return saved; }));
  EXPECT_FALSE(m.document().isDirty.get());
  // The written copy carries the save's time; the model's own document does not.
  EXPECT_NE(onDisk().modifiedAt, m.document().project->value().modifiedAt);
  EXPECT_EQ(onDisk().name, "Stamped");
}

TEST_F(AppModelSaving, AnEditDuringAWriteKeepsTheProjectDirtyAndWritesAgain) {
  AppModel& m = modelWithProject();
  probe.hold();
  rename("First");
  clock.advanceSeconds(0.7);
  ASSERT_TRUE(pump([&] { return probe.isWriting(); }));
  rename("Second");
  probe.release();
  settle();
  EXPECT_EQ(probe.count(), 1);
  EXPECT_TRUE(m.document().isDirty.get());

  clock.advanceSeconds(0.7);
  ASSERT_TRUE(waitForWrites(2));
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_EQ(onDisk().name, "Second");
}

TEST_F(AppModelSaving, SavesHandedOverBackToBackAreWrittenOneAfterTheOtherInTheirOrder) {
  AppModel& m = modelWithProject();
  for (int i = 0; i < 4; ++i) {
    rename("Version " + std::to_string(i));
    m.projectFiles().save();
  }
  ASSERT_TRUE(waitForWrites(4));
  EXPECT_EQ(probe.maxActive, 1);
  ASSERT_EQ(probe.written.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(probe.written[i].name, "Version " + std::to_string(i));
  EXPECT_EQ(onDisk().name, "Version 3");
  EXPECT_FALSE(m.document().isDirty.get());
}

TEST_F(AppModelSaving, AFailedWriteShowsItsTextAndKeepsTheProjectDirty) {
  AppModel& m = modelWithProject();
  probe.setFail(true);
  rename("Lost?");
  bool saved = false;
  m.projectFiles().save([&] { saved = true; });
  ASSERT_TRUE(runUntil([&] { return saved; }));
  EXPECT_TRUE(m.document().isDirty.get());
  EXPECT_EQ(m.messages().errorMessage.get(), "Couldn't save the project: project.json: disk full.");

  probe.setFail(false);
  saved = false;
  m.projectFiles().flushPendingSave([&] { saved = true; });
  ASSERT_TRUE(runUntil([&] { return saved; }));
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_EQ(onDisk().name, "Lost?");
}

TEST_F(AppModelSaving, AFlushWithoutChangesWritesOnlyThePlaceAndLeavesASleepingAutosave) {
  AppModel& m = modelWithProject();
  rename("Pending");
  m.projectFiles().save();
  ASSERT_TRUE(waitForWrites(1));
  m.projectFiles().scheduleSave();
  const TaskHandle sleeping = m.projectFiles().saveTask.get();
  m.document().playhead.set(4.5);

  bool flushed = false;
  m.projectFiles().flushPendingSave([&] { flushed = true; });
  EXPECT_TRUE(flushed);
  settle();
  EXPECT_EQ(probe.count(), 1);
  EXPECT_EQ(m.projectFiles().saveTask.get(), sleeping);
  EXPECT_FALSE(sleeping->isCancelled());
  EXPECT_EQ(ProjectPackage{m.document().package->value().url}.loadEditorState(), EditorState{4.5});
}

TEST_F(AppModelSaving, AFlushWithAChangeCancelsTheSleepingAutosaveForOneWrite) {
  AppModel& m = modelWithProject();
  rename("Flushed");
  const TaskHandle sleeping = m.projectFiles().saveTask.get();
  ASSERT_TRUE(sleeping);
  bool flushed = false;
  m.projectFiles().flushPendingSave([&] { flushed = true; });
  ASSERT_TRUE(runUntil([&] { return flushed; }));
  EXPECT_TRUE(sleeping->isCancelled());
  EXPECT_FALSE(m.projectFiles().saveTask.get());
  advance(2);
  settle();
  EXPECT_EQ(probe.count(), 1);
  EXPECT_FALSE(m.document().isDirty.get());
}

TEST_F(AppModelSaving, ASaveThatEndsAfterTheProjectWasSwitchedLeavesTheNewOneAlone) {
  AppModel& m = modelWithProject("First");
  rename("Edited");
  probe.hold();
  m.projectFiles().save();
  ASSERT_TRUE(probe.waitUntilWriting());
  // Another package holding the very same document is opened meanwhile, with changes of its own.
  const auto copy = makePackage("Copy", root / "Projects");
  const DemoProject same = m.document().project.get().value();
  m.document().package.set(ProjectPackage{copy});
  m.document().project.set(same);
  m.document().isDirty.set(true);
  probe.release();
  settle();
  EXPECT_TRUE(m.document().isDirty.get());
}

TEST_F(AppModelSaving, RestoringThePreviousSaveIsOneUndoableEdit) {
  AppModel& m = modelWithProject("Original");
  m.projectFiles().restorePreviousSave();
  EXPECT_EQ(m.messages().errorMessage.get(), "There is no earlier save of this project yet.");
  EXPECT_TRUE(m.document().undoStack->empty());

  rename("Changed");
  bool saved = false;
  m.projectFiles().save([&] { saved = true; });
  ASSERT_TRUE(runUntil([&] { return saved; }));
  m.messages().errorMessage.set(std::nullopt);

  m.projectFiles().restorePreviousSave();
  EXPECT_FALSE(m.messages().errorMessage.get());
  EXPECT_EQ(m.document().project->value().name, "Original");
  EXPECT_TRUE(m.document().isDirty.get());
  m.document().undo();
  EXPECT_EQ(m.document().project->value().name, "Changed");
}

TEST_F(AppModelSaving, ThePlaceIsRememberedTheIconRefreshedOnlyForKeptProjects) {
  AppModel& m = modelWithProject();
  int refreshed = 0;
  m.projectFiles().refreshProjectIcon.set([&] { ++refreshed; });
  m.document().playhead.set(3);
  m.projectFiles().rememberPlace();
  EXPECT_EQ(refreshed, 1);

  m.document().isUnsaved.set(true);
  m.document().playhead.set(6);
  m.projectFiles().rememberPlace();
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(ProjectPackage{m.document().package->value().url}.loadEditorState(), EditorState{6});
}

TEST_F(AppModelSaving, WithoutAProjectNothingIsWritten) {
  AppModel& m = makeModel();
  bool saved = false;
  m.projectFiles().save([&] { saved = true; });
  EXPECT_TRUE(saved);
  m.projectFiles().rememberPlace();
  m.projectFiles().restorePreviousSave();
  m.projectFiles().scheduleSave();
  advance(1);
  settle();
  EXPECT_EQ(probe.count(), 0);
  EXPECT_FALSE(m.messages().errorMessage.get());
}

}  // namespace
}  // namespace vx
