#include <gtest/gtest.h>

#include <vector>

#include "core/Director/CameraDirector/CameraDirector.h"
#include "core/Project/DemoProject.h"
#include "core/Director/CameraDirector/CameraLane.h"

namespace vx::CameraLaneTests {
namespace {

using S = SceneLayout;

DemoProject projectOf(double duration, std::vector<LayoutCue> cues = {}) {
  DemoProject p;
  p.timeline = Timeline("recording.mov", duration);
  p.layoutCues = std::move(cues);
  return p;
}

LayoutCue cue(double time, S scene, bool automatic = false) {
  return LayoutCue(UUID::random(), time, scene, automatic,
                   automatic ? std::optional<std::string>("Hook") : std::nullopt);
}

TEST(CameraLane, WithoutCuesTheOpeningShotSpansTheTimeline) {
  const DemoProject p = projectOf(30);
  const auto shots = CameraLane::cameraShots(p);
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0], (CameraShot{std::nullopt, 0, 30, p.baseScene(), false, std::nullopt}));
  EXPECT_EQ(shots[0].id().uuidString(), "00000000-0000-0000-0000-00000000CA7E");
  EXPECT_EQ(shots[0].duration(), 30);
}

TEST(CameraLane, ShotsFromCues) {
  struct Case {
    const char* name;
    std::vector<double> cueTimes;
    std::vector<std::pair<double, double>>
        shots;  // start, end; the opening shot when it starts at 0 without a cue
    bool opening;
  };
  const Case cases[] = {
      {"cue at 0: no opening shot", {0}, {{0, 30}}, false},
      {"cue within a millisecond of 0", {0.0005}, {{0.0005, 30}}, false},
      {"opening shot then two cues", {10, 5}, {{0, 5}, {5, 10}, {10, 30}}, true},
      {"cues less than a millisecond apart give the later one's shot",
       {5, 5.0005},
       {{0, 5}, {5.0005, 30}},
       true},
      {"a cue at the end gives no shot", {10, 30}, {{0, 10}, {10, 30}}, true},
  };
  for (const Case& c : cases) {
    std::vector<LayoutCue> cues;
    for (double t : c.cueTimes) cues.push_back(cue(t, S::cameraOnly));
    const auto shots = CameraLane::cameraShots(projectOf(30, cues));
    ASSERT_EQ(shots.size(), c.shots.size()) << c.name;
    for (std::size_t i = 0; i < shots.size(); ++i) {
      EXPECT_DOUBLE_EQ(shots[i].start, c.shots[i].first) << c.name;
      EXPECT_DOUBLE_EQ(shots[i].end, c.shots[i].second) << c.name;
    }
    EXPECT_EQ(!shots[0].cueID.has_value(), c.opening) << c.name;
  }
}

TEST(CameraLane, ShotsCarryTheirCuesFields) {
  const LayoutCue automatic = cue(4, S::split, true);
  const auto shots = CameraLane::cameraShots(projectOf(8, {automatic}));
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1], (CameraShot{automatic.id, 4, 8, S::split, true, "Hook"}));
  EXPECT_EQ(shots[1].id(), automatic.id);
}

TEST(CameraLane, ClampedCueTime) {
  struct Case {
    std::vector<double> others;
    double proposed;
    double expected;
  };
  const Case cases[] = {
      {{5}, 5.2, 5.6}, {{5}, 29.8, 29.4}, {{5}, 12, 12}, {{5, 6}, 5.9, 5.6},
      {{}, -3, 0},     {{8}, 7.9, 7.4},   {{}, 0, 0},
  };
  for (const Case& c : cases) {
    DemoProject p = projectOf(30);
    const LayoutCue self = cue(10, S::overlay);
    p.layoutCues.push_back(self);
    for (double t : c.others) p.layoutCues.push_back(cue(t, S::split));
    EXPECT_NEAR(CameraLane::clampedCueTime(p, self.id, c.proposed), c.expected, 1e-9) << c.proposed;
  }
}

TEST(CameraLane, EditsMakeTheCueHandMadeWithoutReason) {
  DemoProject p = projectOf(30);
  const LayoutCue a = cue(5, S::cameraOnly, true);
  const LayoutCue b = cue(10, S::overlay, true);
  p.layoutCues = {a, b};

  CameraLane::moveCue(p, b.id, 5.2);
  EXPECT_NEAR(p.layoutCues[1].time, 5.6, 1e-9);
  EXPECT_FALSE(p.layoutCues[1].isAutomatic);
  EXPECT_FALSE(p.layoutCues[1].reason);
  EXPECT_TRUE(p.layoutCues[0].isAutomatic);

  const auto shots = CameraLane::cameraShots(p);
  CameraLane::setShotScene(p, shots[1], S::split);
  EXPECT_EQ(p.layoutCues[0].scene, S::split);
  EXPECT_FALSE(p.layoutCues[0].isAutomatic);
  EXPECT_FALSE(p.layoutCues[0].reason);

  // Moving a cue past its neighbour keeps the list in time order.
  CameraLane::moveCue(p, a.id, 20);
  EXPECT_EQ(p.layoutCues[0].id, b.id);
  EXPECT_EQ(p.layoutCues[1].id, a.id);
}

TEST(CameraLane, UnknownIDsChangeNothing) {
  DemoProject p = projectOf(30, {cue(5, S::cameraOnly, true)});
  const DemoProject before = p;
  const UUID stranger = UUID::random();
  CameraLane::moveCue(p, stranger, 12);
  CameraLane::removeCue(p, stranger);
  CameraLane::setShotScene(p, CameraShot{stranger, 5, 30, S::overlay, false, std::nullopt}, S::split);
  EXPECT_EQ(p, before);
}

TEST(CameraLane, OpeningShotSetsTheBaseScene) {
  DemoProject p = projectOf(30);
  p.canvas = {1920, 1080};
  p.layout = CanvasLayout::single();
  CameraLane::setShotScene(p, CameraLane::cameraShots(p)[0], S::split);
  EXPECT_EQ(p.layout, CanvasLayout::split(SplitArrangement::cameraRight, 0.36));
  EXPECT_EQ(p.baseScene(), S::split);
  EXPECT_TRUE(p.layoutCues.empty());
}

TEST(CameraLane, SplitRefusesNearEndsAndCuts) {
  for (double t : {0.5, 0.6, 29.4, 29.7, 9.7, 10.3, -1.0, 40.0}) {
    DemoProject p = projectOf(30, {cue(10, S::overlay)});
    const DemoProject before = p;
    EXPECT_FALSE(CameraLane::splitShot(p, t)) << t;
    EXPECT_EQ(p, before) << t;
  }
}

TEST(CameraLane, SplitAddsAHandMadeCueWithTheShotsScene) {
  DemoProject p = projectOf(30, {cue(10, S::overlay, true), cue(20, S::cameraOnly)});
  const auto id = CameraLane::splitShot(p, 14);
  ASSERT_TRUE(id);
  const auto shots = CameraLane::cameraShots(p);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[2], (CameraShot{*id, 14, 20, S::overlay, false, std::nullopt}));
  EXPECT_EQ(shots[1].end, 14);
  EXPECT_EQ(p.layoutCues[1].id, *id);

  // In the opening shot, the split takes the base scene.
  const auto early = CameraLane::splitShot(p, 3);
  ASSERT_TRUE(early);
  EXPECT_EQ(p.layoutCues[0].id, *early);
  EXPECT_EQ(p.layoutCues[0].scene, p.baseScene());
}

TEST(CameraLane, RemovingACutJoinsTheShots) {
  const LayoutCue a = cue(5, S::cameraOnly);
  const LayoutCue b = cue(10, S::overlay);
  const LayoutCue c = cue(20, S::split);
  DemoProject p = projectOf(30, {a, b, c, b});
  CameraLane::removeCue(p, b.id);
  EXPECT_EQ(p.layoutCues, (std::vector<LayoutCue>{a, c}));
  const auto shots = CameraLane::cameraShots(p);
  EXPECT_EQ(shots[1].start, 5);
  EXPECT_EQ(shots[1].end, 20);
}

TEST(CameraLane, ClearDirectorShotsKeepsHandMadeCuesInOrder) {
  const LayoutCue a = cue(9, S::cameraOnly);
  const LayoutCue b = cue(3, S::overlay);
  DemoProject p = projectOf(30, {cue(1, S::split, true), a, cue(5, S::split, true), b});
  clearDirectorShots(p);
  EXPECT_EQ(p.layoutCues, (std::vector<LayoutCue>{a, b}));
  clearDirectorShots(p);
  EXPECT_EQ(p.layoutCues, (std::vector<LayoutCue>{a, b}));
}

}  // namespace
}  // namespace vx::CameraLaneTests
