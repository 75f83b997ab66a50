#include <gtest/gtest.h>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;
using testing::NotificationCounter;

class AppModelEditing : public AppModelFixture {
 protected:
  void moveZoomTo(double start) {
    model->document().edit("Move", [&](DemoProject& p) {
      if (p.zoomEvents.empty()) p.zoomEvents.push_back(ZoomEvent{});
      p.zoomEvents.front().start = start;
    });
  }
  std::string name() const { return model->document().project->value().name; }
};

TEST_F(AppModelEditing, AnEditThatChangesNothingRecordsMarksAndSchedulesNothing) {
  AppModel& m = modelWithProject("Same");
  rename("Changed");
  m.document().undo();
  ASSERT_EQ(m.document().redoStack->size(), 1u);
  m.projectFiles().save();
  ASSERT_TRUE(waitForWrites(1));
  m.projectFiles().saveTask.set(nullptr);

  NotificationCounter project(m.document().project), undo(m.document().undoStack),
      redo(m.document().redoStack);
  m.document().edit("Rename", [](DemoProject& p) { p.name = "Same"; });
  EXPECT_EQ(project.count() + undo.count() + redo.count(), 0);
  EXPECT_EQ(m.document().redoStack->size(), 1u);
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get());
}

TEST_F(AppModelEditing, WithoutAProjectTheBodyIsNotRun) {
  AppModel& m = makeModel();
  bool ran = false;
  m.document().edit("Anything", [&](DemoProject&) { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_FALSE(m.document().isDirty.get());
}

TEST_F(AppModelEditing, SixtyOneEditsKeepTheLatestSixtySnapshots) {
  AppModel& m = modelWithProject("Take 0");
  for (int i = 1; i <= 61; ++i) rename("Take " + std::to_string(i));
  ASSERT_EQ(m.document().undoStack->size(), 60u);
  EXPECT_EQ(m.document().undoStack->front().project.name, "Take 1")
      << "the state before the second edit is the oldest";
  for (int i = 0; i < 60; ++i) m.document().undo();
  EXPECT_EQ(name(), "Take 1");
  m.document().undo();
  EXPECT_EQ(name(), "Take 1");
  EXPECT_EQ(m.document().redoStack->size(), 60u);
}

TEST_F(AppModelEditing, AGestureIsOneUndoStep) {
  AppModel& m = modelWithProject();
  moveZoomTo(1);
  const DemoProject beforeDrag = *m.document().project.get();
  m.document().beginContinuousEdit();
  for (int i = 0; i < 50; ++i) moveZoomTo(1 + i * 0.1);
  m.document().endContinuousEdit();
  EXPECT_FALSE(m.document().gestureHasBaseline.get());
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  ASSERT_EQ(m.document().undoStack->size(), 2u);
  EXPECT_EQ(m.document().undoStack->back().project, beforeDrag);
  m.document().undo();
  EXPECT_EQ(*m.document().project.get(), beforeDrag);
}

TEST_F(AppModelEditing, EachStepKeepsTheNameOfItsEditBothWays) {
  AppModel& m = modelWithProject();
  EXPECT_FALSE(m.document().undoLabel());
  m.document().edit("Add Zoom", [](DemoProject& p) { p.zoomEvents.push_back(ZoomEvent{}); });
  m.document().beginContinuousEdit();
  m.document().edit("Move Zoom", [](DemoProject& p) { p.zoomEvents.front().start = 1; });
  m.document().edit("Resize Zoom", [](DemoProject& p) { p.zoomEvents.front().start = 2; });
  m.document().endContinuousEdit();
  EXPECT_EQ(m.document().undoLabel(), "Move Zoom") << "a gesture is named by its first change";
  EXPECT_FALSE(m.document().redoLabel());
  m.document().undo();
  EXPECT_EQ(m.document().undoLabel(), "Add Zoom");
  EXPECT_EQ(m.document().redoLabel(), "Move Zoom");
  m.document().undo();
  EXPECT_FALSE(m.document().undoLabel());
  EXPECT_EQ(m.document().redoLabel(), "Add Zoom");
  m.document().redo();
  EXPECT_EQ(m.document().undoLabel(), "Add Zoom");
  EXPECT_EQ(m.document().redoLabel(), "Move Zoom");
  m.document().edit("Trim Clip", [](DemoProject& p) { p.name = "Trimmed"; });
  EXPECT_EQ(m.document().undoLabel(), "Trim Clip");
  EXPECT_FALSE(m.document().redoLabel());
}

TEST_F(AppModelEditing, NestedGesturesGiveAStepForEachBegin) {
  AppModel& m = modelWithProject();
  m.document().beginContinuousEdit();
  moveZoomTo(1);
  moveZoomTo(2);
  m.document().beginContinuousEdit();
  moveZoomTo(3);
  moveZoomTo(4);
  m.document().endContinuousEdit();
  EXPECT_TRUE(m.document().gestureHasBaseline.get());
  moveZoomTo(5);
  m.document().endContinuousEdit();
  EXPECT_EQ(m.document().undoStack->size(), 2u);
}

TEST_F(AppModelEditing, AnEndWithoutABeginLeavesEditsRecordingAsUsual) {
  AppModel& m = modelWithProject();
  m.document().endContinuousEdit();
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  rename("One");
  rename("Two");
  EXPECT_EQ(m.document().undoStack->size(), 2u);
}

TEST_F(AppModelEditing, EditsThatChangeNothingDoNotUseUpAGesturesSnapshot) {
  AppModel& m = modelWithProject("Drag");
  m.document().beginContinuousEdit();
  m.document().edit("Nothing", [](DemoProject&) {});
  EXPECT_FALSE(m.document().gestureHasBaseline.get());
  const DemoProject before = *m.document().project.get();
  moveZoomTo(2);
  moveZoomTo(3);
  m.document().endContinuousEdit();
  ASSERT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_EQ(m.document().undoStack->back().project, before);
}

TEST_F(AppModelEditing, AChangingEditEmptiesRedo) {
  AppModel& m = modelWithProject();
  rename("One");
  m.document().undo();
  rename("Two");
  EXPECT_TRUE(m.document().redoStack->empty());
  m.document().redo();
  EXPECT_EQ(name(), "Two");
}

TEST_F(AppModelEditing, UndoThenRedoGivesBackTheDocumentDirtyWithAnAutosavePending) {
  AppModel& m = modelWithProject();
  rename("After");
  const DemoProject after = *m.document().project.get();
  m.projectFiles().save();
  ASSERT_TRUE(waitForWrites(1));
  m.document().undo();
  EXPECT_NE(*m.document().project.get(), after);
  m.document().redo();
  EXPECT_EQ(*m.document().project.get(), after);
  EXPECT_TRUE(m.document().isDirty.get());
  ASSERT_TRUE(m.projectFiles().saveTask.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get()->isCancelled());
  clock.advanceSeconds(0.7);
  ASSERT_TRUE(waitForWrites(2));
  EXPECT_FALSE(m.document().isDirty.get());
}

TEST_F(AppModelEditing, UndoAndRedoWithEmptyStacksChangeNothing) {
  AppModel& m = modelWithProject();
  NotificationCounter project(m.document().project);
  m.document().undo();
  m.document().redo();
  EXPECT_EQ(project.count(), 0);
  EXPECT_FALSE(m.document().isDirty.get());
  EXPECT_FALSE(m.projectFiles().saveTask.get());
}

}  // namespace
}  // namespace vx
