#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/Project/VoiceoverPlan.h"
#include "tests/core/Project/JSONFailureCases.h"

namespace vx::VoiceoverPlanTests {
namespace {

const UUID kID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

// A segment whose duration is known: spoken audio of `duration` seconds.
VoiceoverSegment spoken(double duration, std::optional<double> anchor = std::nullopt) {
  VoiceoverSegment s = VoiceoverSegment::line("line");
  s.audioAsset = "vo.m4a";
  s.audioDuration = duration;
  s.isDirty = false;
  s.anchor = anchor;
  return s;
}

VoiceoverPlan planOf(std::vector<VoiceoverSegment> segments) {
  VoiceoverPlan p;
  p.segments = std::move(segments);
  return p;
}

std::vector<ClickEvent> clicksAt(std::initializer_list<double> times) {
  std::vector<ClickEvent> clicks;
  for (double t : times) clicks.push_back(ClickEvent(UUID::random(), t, {0.5, 0.5}, MouseButton::left));
  return clicks;
}

TEST(VoiceoverPlan, EstimateCountsWordsBetweenSpacesAndLineFeeds) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c :
       {Case{"", 0.4}, Case{"Hello", 0.4}, Case{"open the menu", 3 / 2.7}, Case{"open  the\nmenu", 3 / 2.7},
        Case{"  \n ", 0.4}, Case{"open\tmenu", 0.4}, Case{"one two three four five six", 6 / 2.7}}) {
    EXPECT_DOUBLE_EQ(VoiceoverPlan::estimateDuration(c.text), c.expected) << c.text;
  }
}

TEST(VoiceoverSegment, DurationEndAndAudioState) {
  VoiceoverSegment s = VoiceoverSegment::line("one two three four five six seven eight nine");
  EXPECT_DOUBLE_EQ(s.duration(), 9 / 2.7);
  EXPECT_FALSE(s.hasAudio());
  // An audio file without its length still uses the estimate.
  s.audioAsset = "vo.m4a";
  EXPECT_DOUBLE_EQ(s.duration(), 9 / 2.7);
  EXPECT_FALSE(s.hasAudio());  // still dirty
  s.audioDuration = 2.5;
  s.isDirty = false;
  EXPECT_EQ(s.duration(), 2.5);
  EXPECT_TRUE(s.hasAudio());

  VoiceoverSegment one = spoken(1);
  one.start = 4;
  EXPECT_DOUBLE_EQ(one.end(), 5.35);
  EXPECT_DOUBLE_EQ(planOf({spoken(0.5), one}).totalDuration(), 5.35);
  EXPECT_EQ(VoiceoverPlan{}.totalDuration(), 0);

  // A new line: nothing spoken, dirty, the usual pause, placed at 0.
  const VoiceoverSegment fresh = VoiceoverSegment::line("");
  EXPECT_TRUE(fresh.isDirty);
  EXPECT_EQ(fresh.trailingPause, 0.35);
  EXPECT_EQ(fresh.start, 0);
  EXPECT_FALSE(fresh.anchor || fresh.audioAsset || fresh.audioDuration);
}

TEST(VoiceoverPlan, LayoutPlacesSegmentsInOrderWithinTheLimit) {
  struct Case {
    const char* what;
    std::vector<VoiceoverSegment> segments;
    std::optional<double> limit;
    std::vector<double> starts;
  };
  const std::vector<Case> cases = {
      {"back to back with their pauses", {spoken(1), spoken(2), spoken(1)}, std::nullopt, {0, 1.35, 3.7}},
      {"an anchor before the cursor waits", {spoken(1), spoken(1, 0.5)}, std::nullopt, {0, 1.35}},
      {"an anchor after the cursor is kept", {spoken(1), spoken(1, 6)}, std::nullopt, {0, 6}},
      {"pulled earlier to end at the limit", {spoken(3, 9)}, 10, {7}},
      {"inside the limit it stays", {spoken(3, 2)}, 10, {2}},
      {"never pulled before the cursor", {spoken(8.15), spoken(3)}, 10, {0, 8.5}},
      {"never pulled before 0", {spoken(12, 1)}, 10, {0}},
      {"without a limit nothing is pulled", {spoken(3, 9)}, std::nullopt, {9}},
  };
  for (const Case& c : cases) {
    VoiceoverPlan plan = planOf(c.segments);
    plan.layout(c.limit);
    ASSERT_EQ(plan.segments.size(), c.starts.size());
    for (std::size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_DOUBLE_EQ(plan.segments[i].start, c.starts[i]) << c.what << ", segment " << i;
      // Only starts are written.
      EXPECT_EQ(plan.segments[i].anchor, c.segments[i].anchor) << c.what;
      EXPECT_EQ(plan.segments[i].audioDuration, c.segments[i].audioDuration) << c.what;
    }
  }
  // An empty line without audio lasts 0.4 s.
  VoiceoverPlan plan = planOf({VoiceoverSegment::line(""), VoiceoverSegment::line("")});
  plan.layout(std::nullopt);
  EXPECT_DOUBLE_EQ(plan.segments[1].start, 0.75);
}

TEST(VoiceoverPlan, ActionMomentsSkipClicksTooCloseToTheLastMomentTaken) {
  EXPECT_EQ(VoiceoverPlan::actionMoments(clicksAt({5.0, 1.0, 2.0, 2.3}), 1.2),
            (std::vector<double>{1.0, 2.3, 5.0}));
  EXPECT_EQ(VoiceoverPlan::actionMoments(clicksAt({3, 3, 4.2}), 1.2), (std::vector<double>{3, 4.2}));
  EXPECT_TRUE(VoiceoverPlan::actionMoments({}, 1.2).empty());
  // Every click counts, whatever its kind.
  std::vector<ClickEvent> clicks = clicksAt({1, 4});
  clicks[1].button = MouseButton::right;
  clicks[1].isDrag = true;
  clicks[1].isDoubleClick = true;
  EXPECT_EQ(VoiceoverPlan::actionMoments(clicks, 1.2).size(), 2u);
}

TEST(VoiceoverPlan, AlignToActionsAnchorsUnanchoredSegmentsByIndex) {
  VoiceoverPlan plan = planOf({spoken(1), spoken(1, 2.0), spoken(1), spoken(1)});
  plan.alignToActions(clicksAt({1.0, 3.0, 3.5, 6.0}), 0.4);
  ASSERT_TRUE(plan.segments[0].anchor);
  EXPECT_DOUBLE_EQ(*plan.segments[0].anchor, 0.6);
  EXPECT_EQ(plan.segments[1].anchor, 2.0);
  ASSERT_TRUE(plan.segments[2].anchor);
  EXPECT_DOUBLE_EQ(*plan.segments[2].anchor, 5.6);
  EXPECT_FALSE(plan.segments[3].anchor);
  // Anchors only: nothing is laid out.
  for (const VoiceoverSegment& s : plan.segments) EXPECT_EQ(s.start, 0);

  VoiceoverPlan early = planOf({spoken(1)});
  early.alignToActions(clicksAt({0.2}), 0.4);
  EXPECT_EQ(early.segments[0].anchor, 0.0);

  const VoiceoverPlan untouched = planOf({spoken(1), spoken(2)});
  VoiceoverPlan noClicks = untouched;
  noClicks.alignToActions({}, 0.4);
  EXPECT_EQ(noClicks, untouched);
}

TEST(VoiceoverPlan, ScriptSplitsIntoLinesAndJoinsBack) {
  const auto segments = VoiceoverPlan::segmentsFromScript("  Open the menu  \n\n\tChoose Export\n");
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].text, "Open the menu");
  EXPECT_EQ(segments[1].text, "Choose Export");
  for (const VoiceoverSegment& s : segments) {
    EXPECT_TRUE(s.isDirty);
    EXPECT_EQ(s.trailingPause, 0.35);
    EXPECT_FALSE(s.anchor || s.audioAsset || s.audioDuration);
  }
  EXPECT_NE(segments[0].id, segments[1].id);
  EXPECT_TRUE(VoiceoverPlan::segmentsFromScript("").empty());
  EXPECT_TRUE(VoiceoverPlan::segmentsFromScript(" \t\n\n \n").empty());
  EXPECT_EQ(VoiceoverPlan::segmentsFromScript("last").at(0).text, "last");

  VoiceoverPlan plan =
      planOf({VoiceoverSegment::line("First"), VoiceoverSegment::line(""), VoiceoverSegment::line("Last")});
  EXPECT_EQ(plan.script(), "First\n\n\n\nLast");
  EXPECT_EQ(VoiceoverPlan{}.script(), "");
}

TEST(VoiceoverPlan, NeedsGenerationWhileALineWithTextHasNoCurrentAudio) {
  EXPECT_FALSE(VoiceoverPlan{}.needsGeneration());
  EXPECT_FALSE(planOf({spoken(1), VoiceoverSegment::line("")}).needsGeneration());
  EXPECT_TRUE(planOf({spoken(1), VoiceoverSegment::line("Say this")}).needsGeneration());
  VoiceoverSegment stale = spoken(1);
  stale.isDirty = true;
  EXPECT_TRUE(planOf({stale}).needsGeneration());
}

constexpr const char* kPlanJSON =
    R"({"duckAmount":0.75,"ducksOtherAudio":true,)"
    R"("segments":[{"anchor":1.5,"audioAsset":"vo-1.m4a","audioDuration":2.25,)"
    R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isDirty":false,"start":1.5,"text":"Open the menu",)"
    R"("trailingPause":0.35}],"stretchesVideoToFit":false,)"
    R"("voice":{"modelID":"eleven_multilingual_v2","similarityBoost":0.75,"speed":1,"stability":0.5,)"
    R"("style":0.15,"useSpeakerBoost":true,"voiceID":"60r61Qqf9WmpUt3fhHGT","voiceName":"Narrator"}})";

VoiceoverPlan samplePlan() {
  VoiceoverSegment s{kID, "Open the menu", 1.5, "vo-1.m4a", 2.25, 1.5, 0.35, false};
  VoiceoverPlan p = planOf({s});
  p.voice = {"60r61Qqf9WmpUt3fhHGT", "Narrator", "eleven_multilingual_v2", 0.5, 0.75, 0.15, 1.0, true};
  return p;
}

// The sample plan's JSON with one value of `object` ("" for the plan, else "voice" or "segment")
// replaced by `value`, or removed when there is none.
std::string planWith(const std::string& object, const char* key, std::optional<std::string> value) {
  nlohmann::json json = nlohmann::json::parse(kPlanJSON);
  nlohmann::json& target = object.empty() ? json : object == "voice" ? json["voice"] : json["segments"][0];
  if (value) {
    target[key] = nlohmann::json::parse(*value);
  } else {
    target.erase(key);
  }
  return json.dump();
}

TEST(VoiceoverPlanJSON, RoundTripWithAndWithoutOptionalSegmentFields) {
  const VoiceoverPlan p = samplePlan();
  EXPECT_EQ(encodeJSON(p), kPlanJSON);
  EXPECT_EQ(decodeJSON<VoiceoverPlan>(kPlanJSON), p);
  EXPECT_EQ(std::hash<VoiceoverPlan>{}(*decodeJSON<VoiceoverPlan>(kPlanJSON)), std::hash<VoiceoverPlan>{}(p));

  VoiceoverPlan bare = p;
  bare.segments[0].anchor.reset();
  bare.segments[0].audioAsset.reset();
  bare.segments[0].audioDuration.reset();
  const std::string written = *encodeJSON(bare);
  for (const char* key : {"anchor", "audioAsset", "audioDuration"}) {
    EXPECT_EQ(written.find(key), std::string::npos) << key;
    EXPECT_EQ(decodeJSON<VoiceoverPlan>(planWith("segment", key, std::nullopt))->segments[0].text,
              "Open the menu");
    EXPECT_TRUE(decodeJSON<VoiceoverPlan>(planWith("segment", key, "null"))) << key;
  }
  EXPECT_EQ(decodeJSON<VoiceoverPlan>(written), bare);
  EXPECT_EQ(decodeJSON<VoiceoverPlan>(planWith("", "language", R"("en")")), p);

  const std::unordered_set<VoiceoverPlan> set{p, bare, p};
  EXPECT_EQ(set.size(), 2u);
}

TEST(VoiceoverPlanJSON, ReadFailures) {
  std::vector<testing::DecodeFailure> cases = {
      {planWith("", "stretchesVideoToFit", "null"),
       "stretchesVideoToFit: Expected Bool value but found null instead."},
      {planWith("", "segments", "{}"), "segments: Expected to decode Array but found a dictionary instead."},
      {planWith("", "duckAmount", R"("most")"),
       "duckAmount: Expected to decode Double but found a string instead."},
      {planWith("segment", "anchor", R"("1.5")"),
       "segments.0.anchor: Expected to decode Double but found a string instead."},
      {planWith("segment", "isDirty", "0"),
       "segments.0.isDirty: Expected to decode Bool but found a number instead."},
      {planWith("voice", "speed", "null"), "voice.speed: Expected Double value but found null instead."},
  };
  testing::addMissingKeys(cases, kPlanJSON,
                          {"segments", "voice", "ducksOtherAudio", "duckAmount", "stretchesVideoToFit"});
  for (const char* key : {"id", "text", "start", "trailingPause", "isDirty"}) {
    cases.push_back({planWith("segment", key, std::nullopt), "segments.0." + std::string(key) + ": missing"});
  }
  for (const char* key : {"voiceID", "voiceName", "modelID", "stability", "similarityBoost", "style", "speed",
                          "useSpeakerBoost"}) {
    cases.push_back({planWith("voice", key, std::nullopt), "voice." + std::string(key) + ": missing"});
  }
  testing::expectDecodeFailures<VoiceoverPlan>(cases);
}

}  // namespace
}  // namespace vx::VoiceoverPlanTests
