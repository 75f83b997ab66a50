#include <gtest/gtest.h>

#include "appmodel/AppModel.h"
#include "appmodel/ProjectFiles.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;
using testing::NotificationCounter;

class AppModelEditing : public AppModelFixture {
 protected:
  void moveZoomTo(double start) {
    model->edit("Move", [&](DemoProject& p) {
      if (p.zoomEvents.empty()) p.zoomEvents.push_back(ZoomEvent{});
      p.zoomEvents.front().start = start;
    });
  }
  std::string name() const { return model->project->value().name; }
};

TEST_F(AppModelEditing, AnEditThatChangesNothingRecordsMarksAndSchedulesNothing) {
  AppModel& m = modelWithProject("Same");
  rename("Changed");
  m.undo();
  ASSERT_EQ(m.redoStack->size(), 1u);
  m.projectFiles().save();
  ASSERT_TRUE(waitForWrites(1));
  m.projectFiles().saveTask.set(nullptr);

  NotificationCounter project(m.project), undo(m.undoStack), redo(m.redoStack);
  m.edit("Rename", [](DemoProject& p) { p.name = "Same"; });
  EXPECT_EQ(project.count() + undo.count() + redo.count(), 0);
  EXPECT_EQ(m.redoStack->size(), 1u);
  EXPECT_FALSE(m.isDirty.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get());
}

TEST_F(AppModelEditing, WithoutAProjectTheBodyIsNotRun) {
  AppModel& m = makeModel();
  bool ran = false;
  m.edit("Anything", [&](DemoProject&) { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_FALSE(m.isDirty.get());
}

TEST_F(AppModelEditing, SixtyOneEditsKeepTheLatestSixtySnapshots) {
  AppModel& m = modelWithProject("Take 0");
  for (int i = 1; i <= 61; ++i) rename("Take " + std::to_string(i));
  ASSERT_EQ(m.undoStack->size(), 60u);
  EXPECT_EQ(m.undoStack->front().name, "Take 1") << "the state before the second edit is the oldest";
  for (int i = 0; i < 60; ++i) m.undo();
  EXPECT_EQ(name(), "Take 1");
  m.undo();
  EXPECT_EQ(name(), "Take 1");
  EXPECT_EQ(m.redoStack->size(), 60u);
}

TEST_F(AppModelEditing, AGestureIsOneUndoStep) {
  AppModel& m = modelWithProject();
  moveZoomTo(1);
  const DemoProject beforeDrag = *m.project.get();
  m.beginContinuousEdit();
  for (int i = 0; i < 50; ++i) moveZoomTo(1 + i * 0.1);
  m.endContinuousEdit();
  EXPECT_FALSE(m.gestureHasBaseline.get());
  EXPECT_EQ(m.gestureDepth.get(), 0);
  ASSERT_EQ(m.undoStack->size(), 2u);
  EXPECT_EQ(m.undoStack->back(), beforeDrag);
  m.undo();
  EXPECT_EQ(*m.project.get(), beforeDrag);
}

TEST_F(AppModelEditing, NestedGesturesGiveAStepForEachBegin) {
  AppModel& m = modelWithProject();
  m.beginContinuousEdit();
  moveZoomTo(1);
  moveZoomTo(2);
  m.beginContinuousEdit();
  moveZoomTo(3);
  moveZoomTo(4);
  m.endContinuousEdit();
  EXPECT_TRUE(m.gestureHasBaseline.get());
  moveZoomTo(5);
  m.endContinuousEdit();
  EXPECT_EQ(m.undoStack->size(), 2u);
}

TEST_F(AppModelEditing, AnEndWithoutABeginLeavesEditsRecordingAsUsual) {
  AppModel& m = modelWithProject();
  m.endContinuousEdit();
  EXPECT_EQ(m.gestureDepth.get(), 0);
  rename("One");
  rename("Two");
  EXPECT_EQ(m.undoStack->size(), 2u);
}

TEST_F(AppModelEditing, EditsThatChangeNothingDoNotUseUpAGesturesSnapshot) {
  AppModel& m = modelWithProject("Drag");
  m.beginContinuousEdit();
  m.edit("Nothing", [](DemoProject&) {});
  EXPECT_FALSE(m.gestureHasBaseline.get());
  const DemoProject before = *m.project.get();
  moveZoomTo(2);
  moveZoomTo(3);
  m.endContinuousEdit();
  ASSERT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(m.undoStack->back(), before);
}

TEST_F(AppModelEditing, AChangingEditEmptiesRedo) {
  AppModel& m = modelWithProject();
  rename("One");
  m.undo();
  rename("Two");
  EXPECT_TRUE(m.redoStack->empty());
  m.redo();
  EXPECT_EQ(name(), "Two");
}

TEST_F(AppModelEditing, UndoThenRedoGivesBackTheDocumentDirtyWithAnAutosavePending) {
  AppModel& m = modelWithProject();
  rename("After");
  const DemoProject after = *m.project.get();
  m.projectFiles().save();
  ASSERT_TRUE(waitForWrites(1));
  m.undo();
  EXPECT_NE(*m.project.get(), after);
  m.redo();
  EXPECT_EQ(*m.project.get(), after);
  EXPECT_TRUE(m.isDirty.get());
  ASSERT_TRUE(m.projectFiles().saveTask.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get()->isCancelled());
  clock.advanceSeconds(0.7);
  ASSERT_TRUE(waitForWrites(2));
  EXPECT_FALSE(m.isDirty.get());
}

TEST_F(AppModelEditing, UndoAndRedoWithEmptyStacksChangeNothing) {
  AppModel& m = modelWithProject();
  NotificationCounter project(m.project);
  m.undo();
  m.redo();
  EXPECT_EQ(project.count(), 0);
  EXPECT_FALSE(m.isDirty.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get());
}

}  // namespace
}  // namespace vx
