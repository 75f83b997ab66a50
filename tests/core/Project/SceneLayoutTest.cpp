#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Project/LayoutCue.h"
#include "core/Project/SceneMath.h"

namespace vx::SceneLayoutTests {
namespace {

using S = SceneLayout;

LayoutCue cue(double time, S scene) { return LayoutCue(UUID::random(), time, scene); }

TEST(SceneLayout, CasesInPickerOrderWithTheirTexts) {
  std::string listed;
  for (S s : allCases<S>()) {
    listed += std::string(id(s)) + "|" + std::string(displayName(s)) + "|" + std::string(shortName(s)) + "|" +
              std::string(symbol(s)) + (showsCamera(s) ? "|camera;" : ";");
  }
  EXPECT_EQ(listed,
            "screenOnly|Screen only|Screen|rectangle;"
            "overlay|Camera overlay|Overlay|rectangle.inset.bottomright.filled|camera;"
            "split|Split screen|Split|rectangle.split.2x1|camera;"
            "cameraOnly|Camera only|Camera|person.crop.rectangle|camera;");
}

TEST(SceneBlend, ClampsAndTellsSteadyAndDominant) {
  EXPECT_EQ(SceneBlend(S::split, S::overlay, 1.5).progress, 1);
  EXPECT_EQ(SceneBlend(S::split, S::overlay, -2).progress, 0);
  EXPECT_EQ(SceneBlend(S::split, S::overlay, std::nan("")).progress, 0);
  EXPECT_EQ(SceneBlend::steady(S::cameraOnly), SceneBlend(S::cameraOnly, S::cameraOnly, 1));

  struct Case {
    SceneBlend blend;
    bool steady;
    S dominant;
  };
  const Case cases[] = {
      {{S::split, S::overlay, 0.49}, false, S::split},
      {{S::split, S::overlay, 0.5}, false, S::overlay},
      {{S::split, S::overlay, 1}, true, S::overlay},
      {{S::overlay, S::overlay, 0.1}, true, S::overlay},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.blend.isSteady(), c.steady) << c.blend.progress;
    EXPECT_EQ(c.blend.dominant(), c.dominant) << c.blend.progress;
  }
}

TEST(SceneMath, BlendAtATime) {
  struct Case {
    const char* name;
    std::vector<LayoutCue> cues;
    S base;
    double t;
    SceneBlend expected;
  };
  const std::vector<LayoutCue> one = {cue(2.0, S::overlay)};
  const std::vector<LayoutCue> quick = {cue(1.0, S::split), cue(1.2, S::overlay)};
  const std::vector<LayoutCue> tied = {cue(1.0, S::split), cue(1.0, S::cameraOnly)};
  const std::vector<LayoutCue> tiedReversed = {tied[1], tied[0]};
  const Case cases[] = {
      {"no cues", {}, S::screenOnly, 5, SceneBlend::steady(S::screenOnly)},
      {"before the cue", one, S::screenOnly, 1.0, SceneBlend::steady(S::screenOnly)},
      {"at the cue", one, S::screenOnly, 2.0, {S::screenOnly, S::overlay, 0}},
      {"a quarter in", one, S::screenOnly, 2.15, {S::screenOnly, S::overlay, 0.0625}},
      {"halfway", one, S::screenOnly, 2.3, {S::screenOnly, S::overlay, 0.5}},
      {"done", one, S::screenOnly, 2.6, SceneBlend::steady(S::overlay)},
      {"long after", one, S::screenOnly, 99, SceneBlend::steady(S::overlay)},
      {"cue at 0 applies at once", {cue(0, S::split)}, S::overlay, 0, SceneBlend::steady(S::split)},
      {"cue at 0.001 applies at once",
       {cue(0.001, S::split)},
       S::overlay,
       0.001,
       SceneBlend::steady(S::split)},
      {"cue at 0.002 blends", {cue(0.002, S::split)}, S::overlay, 0.002, {S::overlay, S::split, 0}},
      {"second cue cuts the first short",
       quick,
       S::screenOnly,
       1.3,
       {S::split, S::overlay, 4 * std::pow(0.1 / 0.6, 3)}},
      {"equal times keep list order", tied, S::screenOnly, 1.3, {S::split, S::cameraOnly, 0.5}},
      {"equal times reversed", tiedReversed, S::screenOnly, 1.3, {S::cameraOnly, S::split, 0.5}},
      {"stored out of order",
       {cue(5, S::overlay), cue(1, S::split)},
       S::screenOnly,
       3,
       SceneBlend::steady(S::split)},
      {"same scene twice is steady",
       {cue(1, S::split), cue(2, S::split)},
       S::screenOnly,
       2.1,
       {S::split, S::split, 4 * std::pow(0.1 / 0.6, 3)}},
  };
  for (const Case& c : cases) {
    const SceneBlend blend = SceneMath::blend(c.cues, c.base, c.t);
    EXPECT_EQ(blend.from, c.expected.from) << c.name;
    EXPECT_EQ(blend.to, c.expected.to) << c.name;
    EXPECT_NEAR(blend.progress, c.expected.progress, 1e-9) << c.name;
  }
  EXPECT_TRUE(SceneMath::blend(std::vector<LayoutCue>{cue(1, S::split), cue(2, S::split)}, S::screenOnly, 2.1)
                  .isSteady());
}

TEST(SceneMath, BaseSceneReadsBackWhatWasSet) {
  const CanvasLayout ownSplit = CanvasLayout::split(SplitArrangement::cameraLeft, 0.5);
  struct Case {
    S scene;
    CanvasLayout current;
    Size2 canvas;
    SceneMath::SceneFields expected;
  };
  const Case cases[] = {
      {S::screenOnly, ownSplit, {1920, 1080}, {CanvasLayout::single(), false, false}},
      {S::overlay, ownSplit, {1920, 1080}, {CanvasLayout::single(), true, false}},
      {S::cameraOnly, CanvasLayout::single(), {1920, 1080}, {CanvasLayout::single(), true, true}},
      {S::split,
       CanvasLayout::single(),
       {1920, 1080},
       {CanvasLayout::split(SplitArrangement::cameraRight, 0.36), true, false}},
      {S::split, CanvasLayout::single(), {1080, 1920}, {CanvasLayout::defaultSplit(), true, false}},
      {S::split, ownSplit, {1920, 1080}, {ownSplit, true, false}},
  };
  for (const Case& c : cases) {
    const SceneMath::SceneFields fields = SceneMath::fields(c.scene, c.current, c.canvas);
    EXPECT_EQ(fields, c.expected) << id(c.scene);
    EXPECT_EQ(SceneMath::baseScene(fields.layout, fields.cameraEnabled, fields.cameraFillsCanvas), c.scene);
  }
  // A split layout wins over the camera switches.
  EXPECT_EQ(SceneMath::baseScene(ownSplit, false, true), S::split);
}

TEST(SceneMath, SplitAndCameraUse) {
  const CanvasLayout single = CanvasLayout::single();
  const CanvasLayout split = CanvasLayout::split(SplitArrangement::cameraBottom, 0.3);
  const std::vector<LayoutCue> none;
  const std::vector<LayoutCue> screenCues = {cue(1, S::screenOnly)};
  const std::vector<LayoutCue> cameraCue = {cue(1, S::screenOnly), cue(2, S::cameraOnly)};
  const std::vector<LayoutCue> splitCue = {cue(3, S::split)};

  EXPECT_EQ(SceneMath::effectiveSplit(split, {1920, 1080}), split);
  EXPECT_EQ(SceneMath::effectiveSplit(single, {1920, 1080}), CanvasLayout::suggestedSplit({1920, 1080}));

  EXPECT_TRUE(SceneMath::usesSplit(split, none));
  EXPECT_TRUE(SceneMath::usesSplit(single, splitCue));
  EXPECT_FALSE(SceneMath::usesSplit(single, cameraCue));

  EXPECT_FALSE(SceneMath::usesCamera(false, split, true, cameraCue));
  EXPECT_FALSE(SceneMath::usesCamera(true, single, false, screenCues));
  EXPECT_TRUE(SceneMath::usesCamera(true, single, false, cameraCue));
  EXPECT_TRUE(SceneMath::usesCamera(true, single, true, none));
  EXPECT_TRUE(SceneMath::usesCamera(true, split, false, none));
}

TEST(LayoutCue, TimeIsNeverNegative) {
  EXPECT_EQ(cue(-3, S::split).time, 0);
  EXPECT_EQ(cue(std::nan(""), S::split).time, 0);
  EXPECT_EQ(cue(2.5, S::split).time, 2.5);
}

TEST(LayoutCueJSON, RequiredDefaultedAndMalformedKeys) {
  const std::string id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  const UUID uuid = *UUID::fromString(id);
  struct Good {
    std::string text;
    LayoutCue expected;
  };
  const Good good[] = {
      {R"({"id":")" + id + R"(","time":1.5,"scene":"split","isAutomatic":true,"reason":"speaker"})",
       LayoutCue(uuid, 1.5, S::split, true, "speaker")},
      {R"({"id":")" + id + R"(","time":-2,"scene":"overlay","isAutomatic":null,"reason":null,"note":1})",
       LayoutCue(uuid, 0, S::overlay, false)},
  };
  for (const Good& c : good) {
    const auto read = decodeJSON<LayoutCue>(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error().describe();
    EXPECT_EQ(*read, c.expected) << c.text;
  }

  const auto first = decodeJSON<LayoutCue>(R"({"time":1,"scene":"split"})");
  const auto second = decodeJSON<LayoutCue>(R"({"time":1,"scene":"split"})");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  EXPECT_NE(first->id, UUID{});
  EXPECT_FALSE(first->isAutomatic);
  EXPECT_FALSE(first->reason);

  struct Bad {
    const char* text;
    const char* described;
  };
  const Bad bad[] = {
      {R"({"scene":"split"})", "time: missing"},
      {R"({"time":1})", "scene: missing"},
      {R"({"time":null,"scene":"split"})", "time: Expected Double value but found null instead."},
      {R"({"time":1,"scene":"Split"})",
       "scene: Cannot initialize SceneLayout from invalid String value Split"},
      {R"({"time":"1","scene":"split"})", "time: Expected to decode Double but found a string instead."},
      {R"({"time":1,"scene":"split","isAutomatic":"yes"})",
       "isAutomatic: Expected to decode Bool but found a string instead."},
      {R"({"id":"nope","time":1,"scene":"split"})", "id: Attempted to decode UUID from invalid UUID string."},
  };
  for (const Bad& c : bad) {
    const auto read = decodeJSON<LayoutCue>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().describe(), c.described) << c.text;
  }
}

TEST(LayoutCueJSON, WritesEveryKeyButAnAbsentReason) {
  const UUID uuid = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(
      encodeJSON(LayoutCue(uuid, 2, S::cameraOnly)),
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isAutomatic":false,"scene":"cameraOnly","time":2})");
  const LayoutCue full(uuid, 0.25, S::overlay, true, "question");
  EXPECT_EQ(decodeJSON<LayoutCue>(*encodeJSON(full)), full);
}

}  // namespace
}  // namespace vx::SceneLayoutTests
