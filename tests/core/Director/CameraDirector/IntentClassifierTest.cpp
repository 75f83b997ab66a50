#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/Director/CameraDirector/IntentClassifier.h"

namespace vx {
namespace {

using I = ShotIntent;

// A beat of 2 s at 0 with nothing in it, changed field by field.
struct BeatSpec {
  Beat b{{0, 2}, 0, "", 0, 0, 0, std::nullopt, std::nullopt, false};

  BeatSpec& start(double v) { return b.range.start = v, *this; }
  BeatSpec& duration(double v) { return b.range.duration = v, *this; }
  BeatSpec& speech(double v) { return b.speech = v, *this; }
  BeatSpec& clicks(int v) { return b.clicks = v, *this; }
  BeatSpec& keys(int v) { return b.keys = v, *this; }
  BeatSpec& travel(double v) { return b.cursorTravel = v, *this; }
  BeatSpec& looking(double v) { return b.lookingAtCamera = v, *this; }
  BeatSpec& sceneChange(bool v) { return b.startsWithSceneChange = v, *this; }
  BeatSpec& text(std::string v) { return b.text = std::move(v), *this; }
};

Beat beatOf(const BeatSpec& s) { return s.b; }

ClassifiedBeat classified(const BeatSpec& s, I intent, bool locked = false) {
  return {beatOf(s), intent, std::string(displayName(intent)), locked, false};
}

TEST(IntentClassifier, RuleTable) {
  struct Case {
    const char* name;
    BeatSpec beat;
    I intent;
    const char* reason;
    bool locked;
  };
  const Case cases[] = {
      {"typing, locked", BeatSpec().keys(12).clicks(2), I::typing, "Typing: 12 keys", true},
      {"too many clicks for typing", BeatSpec().clicks(4).keys(12), I::demo, "Demo: 4 clicks", false},
      {"typing below ten keys", BeatSpec().duration(5).keys(4), I::typing, "Typing: 4 keys", false},
      {"too slow for typing", BeatSpec().duration(6).keys(4), I::idle, "Pause", false},
      {"one click in 4 s", BeatSpec().duration(4).clicks(1), I::demo, "Demo: 1 click", false},
      {"one click in 4.1 s", BeatSpec().duration(4.1).clicks(1), I::idle, "Pause", false},
      {"six clicks lock", BeatSpec().duration(10).clicks(6), I::demo, "Demo: 6 clicks", true},
      {"silent", BeatSpec(), I::idle, "Pause", false},
      {"silent on a new screen", BeatSpec().sceneChange(true), I::demo, "Demo: new screen", false},
      {"silent with the pointer moving", BeatSpec().travel(0.12), I::demo, "Demo: pointer moving", false},
      {"spoken to camera beats the pointer", BeatSpec().speech(0.35).travel(0.2).looking(0.6), I::explain,
       "Explaining to camera", false},
      {"spoken, pointer moving", BeatSpec().speech(0.5).travel(0.2).looking(0.59), I::demo,
       "Demo: pointer moving", false},
      {"spoken, pointer moving, looking away", BeatSpec().speech(0.5).travel(0.2).looking(0.3), I::demo,
       "Demo: talking through the screen", false},
      {"spoken on a new screen, looking away", BeatSpec().speech(0.5).looking(0.1).sceneChange(true), I::demo,
       "Demo: talking through the screen", false},
      {"spoken on a new screen", BeatSpec().speech(0.5).sceneChange(true), I::demo, "Demo: new screen",
       false},
      {"spoken, looking away", BeatSpec().speech(0.5).looking(0.2), I::demo,
       "Demo: talking through the screen", false},
      {"spoken, no face data", BeatSpec().speech(0.5).travel(0.1), I::explain, "Explaining", false},
      {"barely not spoken", BeatSpec().speech(0.34).looking(0.9), I::idle, "Pause", false},
  };
  for (const Case& c : cases) {
    const ClassifiedBeat got = IntentClassifier::rule(beatOf(c.beat));
    EXPECT_EQ(got.intent, c.intent) << c.name;
    EXPECT_EQ(got.reason, c.reason) << c.name;
    EXPECT_EQ(got.isLocked, c.locked) << c.name;
    EXPECT_FALSE(got.fromModel) << c.name;
    EXPECT_EQ(got.beat, beatOf(c.beat)) << c.name;
  }
}

TEST(IntentClassifier, HookIsTheFirstExplanationBeforeScreenWork) {
  std::vector<ClassifiedBeat> beats = {
      classified(BeatSpec().start(0), I::idle), classified(BeatSpec().start(2), I::explain),
      classified(BeatSpec().start(5), I::demo), classified(BeatSpec().start(8), I::explain)};
  IntentClassifier::markHook(beats);
  EXPECT_EQ(beats[1].intent, I::hook);
  EXPECT_EQ(beats[1].reason, "Hook: speaking, no screen activity");
  EXPECT_EQ(beats[3].intent, I::explain);

  std::vector<ClassifiedBeat> toCamera = {classified(BeatSpec().start(1).looking(0.6), I::explain, true)};
  IntentClassifier::markHook(toCamera);
  EXPECT_EQ(toCamera[0].reason, "Hook: speaking to camera, no screen activity");
  EXPECT_TRUE(toCamera[0].isLocked);

  for (const std::vector<ClassifiedBeat>& none :
       {std::vector<ClassifiedBeat>{classified(BeatSpec().start(0), I::idle),
                                    classified(BeatSpec().start(15), I::explain)},
        std::vector<ClassifiedBeat>{classified(BeatSpec().start(0), I::typing),
                                    classified(BeatSpec().start(2), I::explain)}}) {
    std::vector<ClassifiedBeat> beats = none;
    IntentClassifier::markHook(beats);
    EXPECT_EQ(beats, none);
  }
}

TEST(IntentClassifier, CallToActionFromAPhrase) {
  std::vector<ClassifiedBeat> beats = {
      classified(BeatSpec().start(30).speech(1).text("go to the site"),
                 I::explain),  // too early for a phrase
      classified(BeatSpec().start(40).speech(1).text("So Check It Out today"), I::explain),
      classified(BeatSpec().start(45).speech(1), I::demo),
      classified(BeatSpec().start(50).speech(1), I::explain),
  };
  IntentClassifier::markCallToAction(beats, 60);
  EXPECT_EQ(beats[0].intent, I::explain);
  EXPECT_EQ(beats[1].intent, I::cta);
  EXPECT_EQ(beats[1].reason, "Call to action: \u201Ccheck it out\u201D");
  EXPECT_EQ(beats[2].intent, I::demo);
  EXPECT_EQ(beats[3].intent, I::cta);
  EXPECT_EQ(beats[3].reason, "Closing call to action");

  std::vector<ClassifiedBeat> both = {
      classified(BeatSpec().start(50).speech(1).text("go to the link below"), I::idle)};
  IntentClassifier::markCallToAction(both, 60);
  EXPECT_EQ(both[0].reason, "Call to action: \u201Clink below\u201D");
}

TEST(IntentClassifier, ClosingCallToActionNeedsALateLastSpokenBeat) {
  struct Case {
    double start;
    I expected;
  };
  for (const Case c : {Case{41, I::explain}, Case{42, I::cta}}) {
    std::vector<ClassifiedBeat> beats = {classified(BeatSpec().start(10).speech(1), I::explain),
                                         classified(BeatSpec().start(c.start).speech(1), I::explain),
                                         classified(BeatSpec().start(55).speech(1), I::explain, true),
                                         classified(BeatSpec().start(57).speech(0.1), I::explain)};
    IntentClassifier::markCallToAction(beats, 60);
    EXPECT_EQ(beats[0].intent, I::explain) << c.start;
    EXPECT_EQ(beats[1].intent, c.expected) << c.start;
    // Later explanations close the ask, candidates or not.
    EXPECT_EQ(beats[2].intent, c.expected) << c.start;
    EXPECT_EQ(beats[3].intent, c.expected) << c.start;
  }
  std::vector<ClassifiedBeat> unspoken = {classified(BeatSpec().start(50), I::explain)};
  IntentClassifier::markCallToAction(unspoken, 60);
  EXPECT_EQ(unspoken[0].intent, I::explain);
}

TEST(IntentClassifier, LabelsApplyUnderTheirGuards) {
  struct Case {
    const char* name;
    std::vector<ClassifiedBeat> beats;  // the labelled beat is the last
    BeatLabel label;
    bool applied;
  };
  const ClassifiedBeat demoFirst = classified(BeatSpec().start(0).speech(1).clicks(2), I::demo);
  const Case cases[] = {
      {"locked beat",
       {classified(BeatSpec().start(10).speech(1).clicks(9), I::demo, true)},
       {10, I::explain},
       false},
      {"silent beat", {classified(BeatSpec().start(10), I::idle)}, {10, I::explain}, false},
      {"0.06 s away", {classified(BeatSpec().start(10).speech(1), I::demo)}, {10.06, I::explain}, false},
      {"0.04 s away", {classified(BeatSpec().start(10).speech(1), I::demo)}, {9.96, I::explain}, true},
      {"same intent", {classified(BeatSpec().start(10).speech(1), I::explain)}, {10, I::explain}, false},
      {"idle never", {classified(BeatSpec().start(10).speech(1), I::explain)}, {10, I::idle}, false},
      {"hook after screen work",
       {demoFirst, classified(BeatSpec().start(10).speech(1), I::explain)},
       {10, I::hook},
       false},
      {"hook at the first screen work", {demoFirst}, {0, I::hook}, true},
      {"hook at 30 s", {classified(BeatSpec().start(30).speech(1), I::explain)}, {30, I::hook}, false},
      {"hook before 30 s", {classified(BeatSpec().start(29.9).speech(1), I::explain)}, {29.9, I::hook}, true},
      {"demo without activity",
       {classified(BeatSpec().start(10).speech(1).travel(0.02), I::explain)},
       {10, I::demo},
       false},
      {"demo with travel",
       {classified(BeatSpec().start(10).speech(1).travel(0.03), I::explain)},
       {10, I::demo},
       true},
      {"typing with a key",
       {classified(BeatSpec().start(10).speech(1).keys(1), I::explain)},
       {10, I::typing},
       true},
      {"demo on a new screen",
       {classified(BeatSpec().start(10).speech(1).sceneChange(true), I::explain)},
       {10, I::demo},
       true},
      {"cta at half time", {classified(BeatSpec().start(30).speech(1), I::explain)}, {30, I::cta}, true},
      {"cta before half time",
       {classified(BeatSpec().start(29.9).speech(1), I::explain)},
       {29.9, I::cta},
       false},
  };
  for (const Case& c : cases) {
    std::vector<ClassifiedBeat> beats = c.beats;
    const std::vector<BeatLabel> labels = {{99, I::hook}, c.label};
    IntentClassifier::apply(labels, beats, 60);
    const ClassifiedBeat& got = beats.back();
    EXPECT_EQ(got.fromModel, c.applied) << c.name;
    if (c.applied) {
      EXPECT_EQ(got.intent, c.label.intent) << c.name;
      EXPECT_EQ(got.reason, "On-device AI: " + std::string(c.label.intent == I::cta      ? "call to action"
                                                           : c.label.intent == I::hook   ? "hook"
                                                           : c.label.intent == I::demo   ? "demo"
                                                           : c.label.intent == I::typing ? "typing"
                                                                                         : "explaining"))
          << c.name;
    } else {
      EXPECT_EQ(got, c.beats.back()) << c.name;
    }
  }
}

TEST(IntentClassifier, FirstMatchingLabelInListOrderCounts) {
  std::vector<ClassifiedBeat> beats = {classified(BeatSpec().start(10).speech(1), I::explain)};
  const std::vector<BeatLabel> labels = {{10.04, I::idle}, {9.99, I::demo}, {10, I::cta}};
  IntentClassifier::apply(labels, beats, 20);
  // The idle label is first and never applies, and it stops the later ones.
  EXPECT_EQ(beats[0].intent, I::explain);
  const std::vector<BeatLabel> second = {{10.01, I::cta}, {10, I::hook}};
  IntentClassifier::apply(second, beats, 20);
  EXPECT_EQ(beats[0].intent, I::cta);
}

TEST(IntentClassifier, ClassifyRunsThePassesInOrder) {
  const std::vector<Beat> beats = {beatOf(BeatSpec().start(0).speech(1)),
                                   beatOf(BeatSpec().start(2).clicks(3)),
                                   beatOf(BeatSpec().start(4).speech(1).text("Sign up!"))};
  // The hook pass takes the first beat; the story passes run before the labels, which then move
  // the ask away from its rule (a label may not undo a hook's lock, but this beat is not locked).
  const auto plain = IntentClassifier::classify(beats, 6, {});
  EXPECT_EQ(plain[0].intent, I::hook);
  EXPECT_EQ(plain[1].intent, I::demo);
  EXPECT_EQ(plain[2].intent, I::cta);
  EXPECT_EQ(plain[2].reason, "Call to action: \u201Csign up\u201D");

  const std::vector<BeatLabel> labels = {{4, I::explain}, {0, I::explain}};
  const auto labelled = IntentClassifier::classify(beats, 6, labels);
  EXPECT_EQ(labelled[0].intent, I::explain);
  EXPECT_EQ(labelled[2].intent, I::explain);
  EXPECT_TRUE(labelled[2].fromModel);
}

TEST(ShotIntent, CasesNamesAndJSON) {
  EXPECT_EQ(allCases<ShotIntent>(), (std::array{ShotIntent::hook, ShotIntent::explain, ShotIntent::demo,
                                                ShotIntent::typing, ShotIntent::idle, ShotIntent::cta}));
  EXPECT_EQ(displayName(ShotIntent::explain), "Explaining");
  EXPECT_EQ(displayName(ShotIntent::idle), "Pause");
  EXPECT_EQ(encodeJSON(ShotIntent::cta).value(), "\"cta\"");
  EXPECT_EQ(decodeJSON<ShotIntent>("\"typing\"").value(), ShotIntent::typing);
  EXPECT_FALSE(decodeJSON<ShotIntent>("\"CTA\""));
}

}  // namespace
}  // namespace vx
