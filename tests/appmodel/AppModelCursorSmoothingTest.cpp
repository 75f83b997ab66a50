#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "appmodel/AppModel.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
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
    setUpDocument([](DemoProject& p) {
      p.metadata.cursorSamples = zigzag(0);
      p.metadata.clicks =
          std::vector<ClickEvent>{ClickEvent(UUID::random(), 3, {0.5, 0.5}, MouseButton::left)};
    });
    return m;
  }
  const DemoProject& project() const { return model->document().project->value(); }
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
  EXPECT_EQ(m.document().gestureDepth.get(), 0) << "nothing else waits for it";
  ASSERT_TRUE(settled());
  EXPECT_EQ(project(), smoothedHere(before, 0.3));
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  m.document().undo();
  EXPECT_EQ(project(), before);
}

TEST_F(AppModelCursorSmoothing, ANewerAmountSupersedesTheOnesNotYetApplied) {
  AppModel& m = withPath();
  const DemoProject before = project();
  NotificationCounter changes(m.document().project);
  m.document().beginContinuousEdit();
  for (const double amount : {0.6, 0.45, 0.3, 0.2}) m.setCursorSmoothing(amount);
  m.document().endContinuousEdit();
  ASSERT_TRUE(settled());
  EXPECT_EQ(changes.count(), 1) << "only the newest result is applied";
  EXPECT_EQ(project(), smoothedHere(before, 0.2));
  EXPECT_EQ(m.document().undoStack->size(), 1u);
}

// What happens around a request until its result lands. `arrive` waits until every result asked
// for since the last landing is waiting on the main queue; `land` runs them.
enum class Step { ask, begin, end, arrive, land, undo, redo, other, movePath };

struct Ordering {
  const char* name;
  std::vector<std::pair<Step, double>> steps;
  // The document as it ends, then as each undo leaves it, to the first: the smoothing, " big" for
  // the other edit's pointer size, " moved" for the edited path.
  std::vector<std::string> history;
};

std::string described(const DemoProject& p) {
  const auto& m = p.metadata;
  const auto& path = m.rawCursorSamples ? *m.rawCursorSamples : m.cursorSamples;
  return fmt::format("{:g}{}{}", p.cursor.smoothing, p.cursor.size == 2 ? " big" : "",
                     path.front().position.y > 0.5 ? " moved" : "");
}

constexpr auto S = [](Step step, double amount = 0) { return std::pair{step, amount}; };

const std::vector<Ordering> kOrderings = {
    {"alone", {S(Step::ask, 0.3), S(Step::arrive), S(Step::land)}, {"0.3", "0.7"}},
    {"an undo before it lands",
     {S(Step::other), S(Step::ask, 0.3), S(Step::arrive), S(Step::undo), S(Step::land)},
     {"0.7"}},
    {"a redo before it lands",
     {S(Step::other), S(Step::undo), S(Step::ask, 0.3), S(Step::arrive), S(Step::redo), S(Step::land)},
     {"0.7 big", "0.7"}},
    {"another edit before it lands",
     {S(Step::ask, 0.3), S(Step::arrive), S(Step::other), S(Step::land)},
     {"0.3 big", "0.7 big", "0.7"}},
    {"a new path before it lands",
     {S(Step::ask, 0.3), S(Step::arrive), S(Step::movePath), S(Step::land)},
     {"0.3 moved", "0.7 moved", "0.7"}},
    {"a drag that ends before its last result",
     {S(Step::begin), S(Step::ask, 0.5), S(Step::arrive), S(Step::land), S(Step::ask, 0.25), S(Step::arrive),
      S(Step::end), S(Step::land)},
     {"0.25", "0.7"}},
    {"a drag, then another edit before its last result",
     {S(Step::begin), S(Step::ask, 0.5), S(Step::arrive), S(Step::land), S(Step::ask, 0.25), S(Step::arrive),
      S(Step::end), S(Step::other), S(Step::land)},
     {"0.25 big", "0.5 big", "0.5", "0.7"}},
    {"a drag, then an undo before its last result",
     {S(Step::begin), S(Step::ask, 0.5), S(Step::arrive), S(Step::land), S(Step::ask, 0.25), S(Step::arrive),
      S(Step::end), S(Step::undo), S(Step::land)},
     {"0.7"}},
    {"a click whose gesture ends before the result",
     {S(Step::begin), S(Step::ask, 0.4), S(Step::end), S(Step::arrive), S(Step::land)},
     {"0.4", "0.7"}},
    {"another gesture under way when it arrives",
     {S(Step::ask, 0.3), S(Step::arrive), S(Step::begin), S(Step::other), S(Step::land), S(Step::end)},
     {"0.3 big", "0.7 big", "0.7"}},
    {"another gesture begun, its edit after the arrival",
     {S(Step::ask, 0.3), S(Step::arrive), S(Step::begin), S(Step::land), S(Step::other), S(Step::end)},
     {"0.3 big", "0.7 big", "0.7"}},
    {"an edit inside the asking drag",
     {S(Step::begin), S(Step::ask, 0.5), S(Step::arrive), S(Step::other), S(Step::land), S(Step::end)},
     {"0.5 big", "0.7"}},
};

TEST_F(AppModelCursorSmoothing, AnUndoOrAnotherEditAroundTheLandingIsNeitherLostNorMerged) {
  for (const Ordering& ordering : kOrderings) {
    SCOPED_TRACE(ordering.name);
    AppModel& m = withPath();
    std::size_t asked = 0;
    for (const auto& [step, amount] : ordering.steps) {
      switch (step) {
        case Step::ask:
          m.setCursorSmoothing(amount);
          ++asked;
          break;
        case Step::begin:
          m.document().beginContinuousEdit();
          break;
        case Step::end:
          m.document().endContinuousEdit();
          break;
        case Step::arrive: {
          const auto deadline = std::chrono::steady_clock::now() + kPatience;
          while (main.pendingCount() < asked && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ASSERT_EQ(main.pendingCount(), asked);
          break;
        }
        case Step::land:
          main.runPending();
          asked = 0;
          break;
        case Step::undo:
          m.document().undo();
          break;
        case Step::redo:
          m.document().redo();
          break;
        case Step::other:
          m.document().edit("Bigger", [](DemoProject& p) { p.cursor.size = 2; });
          break;
        case Step::movePath:
          m.document().edit("Another path", [](DemoProject& p) {
            p.metadata.rawCursorSamples.reset();
            p.metadata.cursorSamples = zigzag(0.2);
          });
          break;
      }
    }
    ASSERT_TRUE(settled());
    main.runPending();
    EXPECT_EQ(m.document().gestureDepth.get(), 0);
    // The path shown is the one for the amount shown.
    const auto& meta = project().metadata;
    if (meta.rawCursorSamples) {
      EXPECT_EQ(meta.cursorSamples,
                resmoothedPath(*meta.rawCursorSamples, meta.clicks.get(), project().cursor.smoothing));
    }
    std::vector<std::string> history = {described(project())};
    while (!m.document().undoStack->empty()) {
      m.document().undo();
      history.push_back(described(project()));
    }
    EXPECT_EQ(history, ordering.history);
    model.reset();
    main.runPending();
  }
}

TEST_F(AppModelCursorSmoothing, AResultForAProjectNoLongerOpenIsDropped) {
  AppModel& m = withPath();
  m.setCursorSmoothing(0.4);
  m.projectFiles().discardProject();
  ASSERT_TRUE(settled());
  EXPECT_FALSE(m.document().project.get());
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
}

TEST_F(AppModelCursorSmoothing, WithoutAPathTheSettingIsStoredAtOnce) {
  AppModel& m = modelWithProject();
  m.setCursorSmoothing(0.2);
  EXPECT_FALSE(m.pendingCursorSmoothing());
  EXPECT_EQ(project().cursor.smoothing, 0.2);
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
}

}  // namespace vx::AppModelCursorSmoothingTests
