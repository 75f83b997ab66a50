#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/Director/CameraDirector/ShotPlanner.h"
#include "core/Director/CameraDirector/StyleLayout.h"

namespace vx::ShotPlannerTests {

void PrintTo(const PlannedShot& s, std::ostream* os) {
  *os << "[" << s.start << ", " << s.end << ") " << rawValue(s.scene) << " " << rawValue(s.intent) << " \""
      << s.reason << "\"";
}

namespace {

using I = ShotIntent;
using S = SceneLayout;
using Style = CameraDirectorStyle;

ClassifiedBeat beat(double start, double end, I intent, double speech = 1,
                    std::optional<double> faceVisible = std::nullopt) {
  Beat b;
  b.range = {start, end - start};
  b.speech = speech;
  b.faceVisible = faceVisible;
  return {b, intent, std::string(rawValue(intent)) + " reason", false, false};
}

PlannedShot shot(double start, double end, S scene, I intent, std::string reason = {}) {
  return {start, end, scene, intent, reason.empty() ? std::string(rawValue(intent)) + " reason" : reason};
}

TEST(CameraDirectorStyle, LayoutTable) {
  struct Row {
    I intent;
    S launch;
    S tutorialSpoken;
    S tutorialSilent;
    S talkingHead;
  };
  const Row rows[] = {
      {I::hook, S::cameraOnly, S::overlay, S::overlay, S::cameraOnly},
      {I::explain, S::overlay, S::overlay, S::overlay, S::split},
      {I::demo, S::screenOnly, S::overlay, S::screenOnly, S::split},
      {I::typing, S::screenOnly, S::overlay, S::screenOnly, S::split},
      {I::idle, S::screenOnly, S::screenOnly, S::screenOnly, S::overlay},
      {I::cta, S::cameraOnly, S::overlay, S::overlay, S::cameraOnly},
  };
  for (const Row& r : rows) {
    for (bool speaking : {true, false}) {
      EXPECT_EQ(layout(Style::launch, r.intent, speaking), r.launch) << rawValue(r.intent);
      EXPECT_EQ(layout(Style::talkingHead, r.intent, speaking), r.talkingHead) << rawValue(r.intent);
    }
    EXPECT_EQ(layout(Style::tutorial, r.intent, true), r.tutorialSpoken) << rawValue(r.intent);
    EXPECT_EQ(layout(Style::tutorial, r.intent, false), r.tutorialSilent) << rawValue(r.intent);
  }
  EXPECT_EQ(minimumShot(Style::launch), 2.5);
  EXPECT_EQ(minimumShot(Style::tutorial), 5.0);
  EXPECT_EQ(minimumShot(Style::talkingHead), 3.5);
  EXPECT_EQ(silentLayout(Style::launch), S::overlay);
  EXPECT_EQ(silentLayout(Style::tutorial), S::overlay);
  EXPECT_EQ(silentLayout(Style::talkingHead), S::split);
}

TEST(ShotPlanner, WithoutSpeechOneShotOverEverything) {
  EXPECT_TRUE(ShotPlanner::plan({}, Style::launch).empty());
  const std::vector<ClassifiedBeat> silent = {beat(0, 3, I::demo, 0.3), beat(3, 9, I::idle, 0)};
  const std::string reason = "No speech found: keeping you on screen";
  EXPECT_EQ(ShotPlanner::plan(silent, Style::launch), (std::vector{shot(0, 9, S::overlay, I::idle, reason)}));
  EXPECT_EQ(ShotPlanner::plan(silent, Style::talkingHead),
            (std::vector{shot(0, 9, S::split, I::idle, reason)}));
}

TEST(ShotPlanner, ShotsPerBeatWithTheStylesScenes) {
  const std::vector<ClassifiedBeat> beats = {beat(0, 6, I::hook), beat(6, 12, I::demo, 0.5),
                                             beat(12, 18, I::demo, 0), beat(18, 24, I::cta)};
  EXPECT_EQ(ShotPlanner::plan(beats, Style::launch),
            (std::vector{shot(0, 6, S::cameraOnly, I::hook), shot(6, 18, S::screenOnly, I::demo),
                         shot(18, 24, S::cameraOnly, I::cta)}));
  // The tutorial keeps a spoken demo under the camera and shows a silent one alone.
  EXPECT_EQ(ShotPlanner::plan(beats, Style::tutorial),
            (std::vector{shot(0, 12, S::overlay, I::hook), shot(12, 18, S::screenOnly, I::demo),
                         shot(18, 24, S::overlay, I::cta)}));
}

TEST(ShotPlanner, NoFaceInFrameShowsTheScreen) {
  struct Case {
    std::optional<double> faceVisible;
    S scene;
    std::string reason;
  };
  const Case cases[] = {
      {0.3, S::screenOnly, "hook reason \u00B7 no face in frame"},
      {0.4, S::cameraOnly, "hook reason"},
      {std::nullopt, S::cameraOnly, "hook reason"},
  };
  for (const Case& c : cases) {
    const std::vector<ClassifiedBeat> beats = {beat(0, 5, I::hook, 1, c.faceVisible),
                                               beat(5, 10, I::explain)};
    const auto shots = ShotPlanner::plan(beats, Style::launch);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].scene, c.scene);
    EXPECT_EQ(shots[0].reason, c.reason);
  }
  // A shot that shows only the screen needs no face.
  const std::vector<ClassifiedBeat> demo = {beat(0, 5, I::demo, 1, 0.0), beat(5, 10, I::explain, 1, 0.0)};
  EXPECT_EQ(ShotPlanner::plan(demo, Style::launch)[0].reason, "demo reason");
}

TEST(ShotPlanner, MergeAlikeKeepsTheStrongerIntent) {
  std::vector<PlannedShot> explainThenCall = {shot(0, 6, S::overlay, I::explain),
                                              shot(6, 12, S::overlay, I::cta)};
  ShotPlanner::mergeAlike(explainThenCall);
  EXPECT_EQ(explainThenCall, (std::vector{shot(0, 12, S::overlay, I::cta)}));

  std::vector<PlannedShot> callThenExplain = {shot(0, 6, S::overlay, I::cta),
                                              shot(6, 12, S::overlay, I::explain)};
  ShotPlanner::mergeAlike(callThenExplain);
  EXPECT_EQ(callThenExplain, (std::vector{shot(0, 12, S::overlay, I::cta)}));

  // Equal priorities keep the first.
  std::vector<PlannedShot> demoThenTyping = {shot(0, 6, S::screenOnly, I::demo),
                                             shot(6, 9, S::split, I::idle), shot(9, 12, S::split, I::typing)};
  ShotPlanner::mergeAlike(demoThenTyping);
  EXPECT_EQ(demoThenTyping,
            (std::vector{shot(0, 6, S::screenOnly, I::demo), shot(6, 12, S::split, I::typing)}));
}

TEST(ShotPlanner, ShortShotsJoinTheirLongerNeighbour) {
  // Tutorial merges explain → cta of two overlay beats first.
  const std::vector<ClassifiedBeat> tutorial = {beat(0, 6, I::explain), beat(6, 12, I::cta)};
  EXPECT_EQ(ShotPlanner::plan(tutorial, Style::tutorial), (std::vector{shot(0, 12, S::overlay, I::cta)}));

  struct Case {
    const char* name;
    std::vector<ClassifiedBeat> beats;
    std::vector<PlannedShot> expected;
  };
  const Case cases[] = {
      {"the short middle joins the longer side, then alike shots join",
       {beat(0, 4, I::demo), beat(4, 6, I::hook), beat(6, 12, I::demo)},
       {shot(0, 12, S::screenOnly, I::demo)}},
      {"exactly the minimum is not short",
       {beat(0, 2.5, I::hook), beat(2.5, 10, I::demo)},
       {shot(0, 2.5, S::cameraOnly, I::hook), shot(2.5, 10, S::screenOnly, I::demo)}},
      {"a short first shot joins the next",
       {beat(0, 2, I::hook), beat(2, 10, I::demo), beat(10, 20, I::explain)},
       {shot(0, 10, S::screenOnly, I::demo), shot(10, 20, S::overlay, I::explain)}},
      {"a short last shot joins the one before",
       {beat(0, 8, I::demo), beat(8, 20, I::explain), beat(20, 22, I::cta)},
       {shot(0, 8, S::screenOnly, I::demo), shot(8, 22, S::overlay, I::explain)}},
      {"on a tie of neighbours the earlier takes it",
       {beat(0, 5, I::demo), beat(5, 7, I::hook), beat(7, 12, I::explain)},
       {shot(0, 7, S::screenOnly, I::demo), shot(7, 12, S::overlay, I::explain)}},
      {"the shortest goes first",
       {beat(0, 5, I::demo), beat(5, 8, I::hook), beat(8, 9, I::explain), beat(9, 20, I::demo)},
       {shot(0, 5, S::screenOnly, I::demo), shot(5, 8, S::cameraOnly, I::hook),
        shot(8, 20, S::screenOnly, I::demo)}},
      {"a single short shot stays", {beat(0, 1, I::hook)}, {shot(0, 1, S::cameraOnly, I::hook)}},
  };
  for (const Case& c : cases) EXPECT_EQ(ShotPlanner::plan(c.beats, Style::launch), c.expected) << c.name;
}

}  // namespace
}  // namespace vx::ShotPlannerTests
