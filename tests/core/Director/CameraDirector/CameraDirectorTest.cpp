#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "CameraDirectorFixture.h"
#include "core/Director/CameraDirector/BeatLabeling.h"
#include "core/Director/CameraDirector/BeatSegmenter.h"
#include "core/Director/CameraDirector/CameraDirector.h"
#include "core/Director/CameraDirector/CameraLane.h"

namespace vx::CameraDirectorTests {
namespace {

using S = SceneLayout;
using Style = CameraDirectorStyle;

// A 40 s recording with a camera, spoken throughout, with four clicks from 10 to 11.5 s: beats
// [0, 10) (the hook), [10, 11.75) (a short demo) and [11.75, 40) (explaining). Under `launch` the
// demo is too short and joins the explanation, so the plan is a face shot, then an overlay from 10 s.
DemoProject spokenDemo() {
  DemoProject p = testing::projectOf(40);
  p.cameraAsset = "camera.mov";
  p.metadata.micLevels = CowVector<float>(std::vector<float>(400, 0.5f));
  for (double t : {10.0, 10.5, 11.0, 11.5}) testing::click(p, t);
  p.setBaseScene(S::screenOnly);
  return p;
}

struct CueShape {
  double time;
  S scene;
  bool isAutomatic;
  bool operator==(const CueShape&) const = default;
};

std::vector<CueShape> shapes(const DemoProject& p) {
  std::vector<CueShape> out;
  for (const LayoutCue& c : p.layoutCues) out.push_back({c.time, c.scene, c.isAutomatic});
  return out;
}

LayoutCue handMade(double time, S scene) { return LayoutCue(UUID::random(), time, scene, false); }

TEST(CameraDirector, WithoutACameraRecordingOnlyClearsAutomaticCues) {
  DemoProject p = spokenDemo();
  p.cameraAsset.reset();
  const LayoutCue kept = handMade(20, S::split);
  p.layoutCues = {LayoutCue(UUID::random(), 3, S::cameraOnly, true, "Hook"), kept};
  const CameraDirectorReport report = CameraDirector{Style::launch}.direct(p, {});
  EXPECT_EQ(report, CameraDirectorReport());
  EXPECT_EQ(report.summary(), "No shots planned");
  EXPECT_EQ(p.layoutCues, std::vector<LayoutCue>{kept});
}

TEST(CameraDirector, WritesThePlanAsAutomaticCues) {
  DemoProject p = spokenDemo();
  const CameraDirector director{Style::launch};
  const auto shots = director.plan(p, {});
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0],
            (PlannedShot{0, 10, S::cameraOnly, ShotIntent::hook, "Hook: speaking, no screen activity"}));
  EXPECT_EQ(shots[1], (PlannedShot{10, 40, S::overlay, ShotIntent::explain, "Explaining"}));

  const CameraDirectorReport report = director.direct(p, {});
  EXPECT_EQ(shapes(p), (std::vector<CueShape>{{0, S::cameraOnly, true}, {10, S::overlay, true}}));
  EXPECT_EQ(p.layoutCues[0].reason, "Hook: speaking, no screen activity");
  EXPECT_EQ(p.layoutCues[1].reason, "Explaining");
  CameraDirectorReport expected;
  expected.shots = 2;
  expected.cuesWritten = 2;
  expected.sceneCounts = {{S::cameraOnly, 1}, {S::overlay, 1}};
  expected.hasSpeech = true;
  EXPECT_EQ(report, expected);
  EXPECT_EQ(report.summary(), "2 shots \u00B7 1 face, 1 overlay");
}

TEST(CameraDirector, RecordingWithoutSpeech) {
  struct Case {
    Style style;
    S base;
    S scene;
    int cuesWritten;
  };
  for (const Case c :
       {Case{Style::launch, S::screenOnly, S::overlay, 1}, Case{Style::launch, S::overlay, S::overlay, 0},
        Case{Style::talkingHead, S::screenOnly, S::split, 1}}) {
    DemoProject p = spokenDemo();
    p.metadata.micLevels = {};
    p.setBaseScene(c.base);
    const CameraDirectorReport report = CameraDirector{c.style}.direct(p, {});
    EXPECT_EQ(report.shots, 1);
    EXPECT_FALSE(report.hasSpeech);
    EXPECT_EQ(report.cuesWritten, c.cuesWritten);
    EXPECT_EQ(report.sceneCounts, (std::map<S, int>{{c.scene, 1}}));
    if (c.cuesWritten == 1) {
      EXPECT_EQ(shapes(p), (std::vector<CueShape>{{0, c.scene, true}}));
      EXPECT_EQ(p.layoutCues[0].reason, "No speech found: keeping you on screen");
    } else {
      EXPECT_TRUE(p.layoutCues.empty());
    }
  }
}

TEST(CameraDirector, NoAutomaticCueCloseToAHandMadeOne) {
  struct Case {
    double handMadeAt;
    bool cueAt10;
  };
  for (const Case c : {Case{8.6, false}, Case{11.4, false}, Case{8.5, true}, Case{11.5, true}}) {
    DemoProject p = spokenDemo();
    p.layoutCues = {handMade(c.handMadeAt, S::cameraOnly)};
    const CameraDirectorReport report = CameraDirector{Style::launch}.direct(p, {});
    const bool written = std::any_of(p.layoutCues.begin(), p.layoutCues.end(),
                                     [](const LayoutCue& cue) { return cue.isAutomatic && cue.time == 10; });
    EXPECT_EQ(written, c.cueAt10) << c.handMadeAt;
    EXPECT_EQ(report.keptHandMade, 1);
    EXPECT_EQ(report.cuesWritten, c.cueAt10 ? 2 : 1) << c.handMadeAt;
  }
}

TEST(CameraDirector, NoCueWhereTheSceneAlreadyHolds) {
  // A hand-made overlay at 5 s is in force before the overlay shot at 10 s.
  DemoProject p = spokenDemo();
  const LayoutCue overlay = handMade(5, S::overlay);
  p.layoutCues = {overlay};
  EXPECT_EQ(CameraDirector{Style::launch}.direct(p, {}).cuesWritten, 1);
  EXPECT_EQ(shapes(p), (std::vector<CueShape>{{0, S::cameraOnly, true}, {5, S::overlay, false}}));

  // The base scene is in force before the first shot.
  DemoProject q = spokenDemo();
  q.setBaseScene(S::cameraOnly);
  EXPECT_EQ(CameraDirector{Style::launch}.direct(q, {}).cuesWritten, 1);
  EXPECT_EQ(shapes(q), (std::vector<CueShape>{{10, S::overlay, true}}));
}

TEST(CameraDirector, DirectingAgainGivesTheSameCuesAndReport) {
  for (Style style : allCases<Style>()) {
    DemoProject p = spokenDemo();
    p.layoutCues = {handMade(25, S::split), handMade(25, S::cameraOnly)};
    const CameraDirector director{style};
    const CameraDirectorReport first = director.direct(p, {});
    const auto cues = shapes(p);
    const std::vector<LayoutCue> firstCues = p.layoutCues;
    const CameraDirectorReport second = director.direct(p, {});
    EXPECT_EQ(second, first) << rawValue(style);
    EXPECT_EQ(shapes(p), cues) << rawValue(style);
    for (std::size_t i = 0; i < p.layoutCues.size(); ++i) {
      EXPECT_EQ(p.layoutCues[i].reason, firstCues[i].reason);
      // New identities for the automatic cues, the same ones for the hand-made.
      EXPECT_EQ(p.layoutCues[i].id == firstCues[i].id, !p.layoutCues[i].isAutomatic);
    }
  }
}

TEST(CameraDirector, EditedCuesSurviveTheNextRun) {
  DemoProject p = spokenDemo();
  const CameraDirector director{Style::launch};
  director.direct(p, {});
  ASSERT_EQ(p.layoutCues.size(), 2u);
  // The user gives the overlay shot a split; that cue is now the user's.
  const auto shots = CameraLane::cameraShots(p);
  CameraLane::setShotScene(p, shots[1], S::split);
  const LayoutCue edited = p.layoutCues[1];
  ASSERT_FALSE(edited.isAutomatic);

  const CameraDirectorReport report = director.direct(p, {});
  EXPECT_EQ(report.keptHandMade, 1);
  EXPECT_EQ(report.cuesWritten, 1);
  EXPECT_EQ(p.layoutCues.size(), 2u);
  EXPECT_EQ(p.layoutCues[1], edited);
  EXPECT_TRUE(p.layoutCues[0].isAutomatic);

  clearDirectorShots(p);
  EXPECT_EQ(p.layoutCues, std::vector<LayoutCue>{edited});
}

TEST(CameraDirectorReport, Summary) {
  struct Case {
    int shots;
    std::map<S, int> counts;
    const char* expected;
  };
  const Case cases[] = {
      {0, {}, "No shots planned"},
      {-1, {{S::overlay, 1}}, "No shots planned"},
      {1, {{S::overlay, 1}}, "1 shot \u00B7 1 overlay"},
      {3, {{S::screenOnly, 1}, {S::cameraOnly, 2}}, "3 shots \u00B7 2 face, 1 product"},
      {4,
       {{S::overlay, 1}, {S::split, 1}, {S::screenOnly, 1}, {S::cameraOnly, 1}},
       "4 shots \u00B7 1 face, 1 product, 1 split, 1 overlay"},
  };
  for (const Case& c : cases) {
    CameraDirectorReport report;
    report.shots = c.shots;
    report.sceneCounts = c.counts;
    EXPECT_EQ(report.summary(), c.expected);
  }
}

// A labeller that answers from a script, or fails as told.
class ScriptedBeatLabeling final : public BeatLabeling {
 public:
  std::function<std::optional<ShotIntent>(const Beat&)> script;
  std::optional<BeatLabelingError> failure;
  std::vector<Beat> asked;

  std::expected<std::vector<BeatLabel>, BeatLabelingError> labels(std::span<const Beat> beats, double,
                                                                  std::stop_token stop) override {
    asked.assign(beats.begin(), beats.end());
    if (stop.stop_requested()) return std::unexpected(BeatLabelingError::cancelled);
    if (failure) return std::unexpected(*failure);
    std::vector<BeatLabel> out;
    // Answered last to first: the order of the answer does not matter.
    for (auto it = beats.rbegin(); it != beats.rend(); ++it)
      if (const auto intent = script(*it)) out.push_back({it->range.start, *intent});
    return out;
  }
};

// What the camera-direction job does: labels when some beat is spoken, none on a failure.
CameraDirectorReport directWith(DemoProject& p, BeatLabeling& labeller, std::stop_token stop = {}) {
  const std::vector<Beat> beats = BeatSegmenter::beats(p);
  std::vector<BeatLabel> labels;
  if (std::any_of(beats.begin(), beats.end(), [](const Beat& b) { return b.isSpeaking(); }))
    labels = labeller.labels(beats, p.timeline.duration(), stop).value_or(std::vector<BeatLabel>{});
  return CameraDirector{p.cameraDirectorStyle}.direct(p, labels);
}

TEST(CameraDirector, LabelsFromALabellerRefineTheIntents) {
  ScriptedBeatLabeling labeller;
  // The hook is relabelled as an explanation; everything else is labelled as it already is.
  labeller.script = [](const Beat& b) -> std::optional<ShotIntent> {
    if (b.range.start == 0) return ShotIntent::explain;
    return b.clicks > 0 ? ShotIntent::demo : ShotIntent::explain;
  };
  DemoProject p = spokenDemo();
  const CameraDirectorReport report = directWith(p, labeller);
  EXPECT_EQ(labeller.asked, BeatSegmenter::beats(spokenDemo()));
  EXPECT_EQ(report.refinedByAI, 1);
  EXPECT_EQ(report.shots, 1);
  EXPECT_EQ(report.summary(), "1 shot \u00B7 1 overlay");
  EXPECT_EQ(shapes(p), (std::vector<CueShape>{{0, S::overlay, true}}));
  EXPECT_EQ(p.layoutCues[0].reason, "On-device AI: explaining");
}

TEST(CameraDirector, WithoutLabelsTheRulesDecide) {
  DemoProject rulesOnly = spokenDemo();
  const CameraDirectorReport expected = CameraDirector{Style::launch}.direct(rulesOnly, {});

  NoModelBeatLabeling noModel;
  ScriptedBeatLabeling timedOut;
  timedOut.failure = BeatLabelingError::timedOut;
  ScriptedBeatLabeling cancelled;
  cancelled.script = [](const Beat&) { return ShotIntent::explain; };
  std::stop_source stop;
  stop.request_stop();

  const auto run = [](BeatLabeling& labeller, std::stop_token token = {}) {
    DemoProject p = spokenDemo();
    return directWith(p, labeller, token);
  };
  EXPECT_EQ(run(noModel), expected);
  EXPECT_EQ(run(timedOut), expected);
  EXPECT_EQ(run(cancelled, stop.get_token()), expected);
  EXPECT_EQ(message(BeatLabelingError::timedOut), "The on-device AI didn't answer in time.");

  // A recording without speech asks for no labels at all.
  ScriptedBeatLabeling unasked;
  DemoProject silent = spokenDemo();
  silent.metadata.micLevels = {};
  directWith(silent, unasked);
  EXPECT_TRUE(unasked.asked.empty());
}

}  // namespace
}  // namespace vx::CameraDirectorTests
