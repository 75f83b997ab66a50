#include <gtest/gtest.h>

#include <vector>

#include "appmodel/AppModel.h"
#include "core/Director/CursorSmoother.h"
#include "support/AppModelFixture.h"

namespace vx::AppModelCursorSmoothingTests {

using testing::AppModelFixture;
using testing::NotificationCounter;

std::vector<CursorSample> zigzag(double shift) {
  std::vector<CursorSample> samples;
  for (int i = 0; i < 900; ++i)
    samples.push_back({i / 60.0, {0.5 + 0.3 * ((i * 7919) % 13) / 13.0, 0.4 + shift}});
  return samples;
}

class AppModelCursorSmoothing : public AppModelFixture {
 protected:
  AppModel& withPath() {
    AppModel& m = modelWithProject();
    m.edit("Set up", [](DemoProject& p) {
      p.metadata.cursorSamples = zigzag(0);
      p.metadata.clicks =
          std::vector<ClickEvent>{ClickEvent(UUID::random(), 3, {0.5, 0.5}, MouseButton::left)};
    });
    m.undoStack.mutate([](auto& stack) { stack.clear(); });
    return m;
  }
  const DemoProject& project() const { return model->project->value(); }
  bool settled() {
    return runUntil([&] { return !model->pendingCursorSmoothing(); });
  }
  // The document as smoothing `p` at `amount` in the edit itself leaves it.
  static DemoProject smoothedHere(DemoProject p, double amount) {
    p.cursor.smoothing = amount;
    resmoothCursor(p);
    return p;
  }
};

TEST_F(AppModelCursorSmoothing, TheSettingAndItsPathLandTogetherAsOneStepOnceSmoothed) {
  AppModel& m = withPath();
  const DemoProject before = project();
  m.setCursorSmoothing(0.3);
  // The main thread has not waited for the path: the document is as it was until the result lands.
  EXPECT_EQ(m.pendingCursorSmoothing(), 0.3);
  EXPECT_EQ(project(), before);
  EXPECT_EQ(m.gestureDepth.get(), 1) << "the request holds its gesture open";
  ASSERT_TRUE(settled());
  EXPECT_EQ(project(), smoothedHere(before, 0.3));
  EXPECT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(m.gestureDepth.get(), 0);
  m.undo();
  EXPECT_EQ(project(), before);
}

TEST_F(AppModelCursorSmoothing, ANewerAmountSupersedesTheOnesNotYetApplied) {
  AppModel& m = withPath();
  const DemoProject before = project();
  NotificationCounter changes(m.project);
  m.beginContinuousEdit();
  for (const double amount : {0.6, 0.45, 0.3, 0.2}) m.setCursorSmoothing(amount);
  m.endContinuousEdit();
  ASSERT_TRUE(settled());
  EXPECT_EQ(changes.count(), 1) << "only the newest result is applied";
  EXPECT_EQ(project(), smoothedHere(before, 0.2));
  EXPECT_EQ(m.undoStack->size(), 1u);
}

TEST_F(AppModelCursorSmoothing, ADragThatEndsBeforeItsLastResultIsStillOneStep) {
  AppModel& m = withPath();
  const DemoProject before = project();
  m.beginContinuousEdit();
  m.setCursorSmoothing(0.5);
  ASSERT_TRUE(settled());
  m.setCursorSmoothing(0.25);
  m.endContinuousEdit();
  EXPECT_EQ(m.gestureDepth.get(), 1);
  ASSERT_TRUE(settled());
  EXPECT_EQ(project().cursor.smoothing, 0.25);
  EXPECT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(m.gestureDepth.get(), 0);
  EXPECT_FALSE(m.gestureHasBaseline.get());
  m.undo();
  EXPECT_EQ(project(), before);
  // The next change is a step of its own.
  m.setCursorSmoothing(0.9);
  ASSERT_TRUE(settled());
  EXPECT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(m.redoStack->size(), 0u);
}

TEST_F(AppModelCursorSmoothing, APathChangedMeanwhileIsSmoothedAsItIsNow) {
  AppModel& m = withPath();
  m.setCursorSmoothing(0.4);
  m.edit("Another path", [](DemoProject& p) {
    p.metadata.rawCursorSamples.reset();
    p.metadata.cursorSamples = zigzag(0.2);
  });
  const DemoProject changed = project();
  ASSERT_TRUE(settled());
  EXPECT_EQ(project(), smoothedHere(changed, 0.4));
  EXPECT_EQ(m.undoStack->size(), 1u) << "both changes were made inside the request's gesture";
}

TEST_F(AppModelCursorSmoothing, AResultForAProjectNoLongerOpenIsDropped) {
  AppModel& m = withPath();
  m.setCursorSmoothing(0.4);
  m.discardProject();
  ASSERT_TRUE(settled());
  EXPECT_FALSE(m.project.get());
  EXPECT_EQ(m.gestureDepth.get(), 0);
}

TEST_F(AppModelCursorSmoothing, WithoutAPathTheSettingIsStoredAtOnce) {
  AppModel& m = modelWithProject();
  m.setCursorSmoothing(0.2);
  EXPECT_FALSE(m.pendingCursorSmoothing());
  EXPECT_EQ(project().cursor.smoothing, 0.2);
  EXPECT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(m.gestureDepth.get(), 0);
}

}  // namespace vx::AppModelCursorSmoothingTests
