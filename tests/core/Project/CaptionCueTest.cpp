#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "core/Project/CaptionCue.h"

namespace vx::CaptionCueTests {
namespace {

const UUID kID = *UUID::fromString("0F5C2E1A-9B7D-4C3E-8A61-2D4F6B8C0E12");

constexpr const char* kCue =
    R"({"duration":1.5,"id":"0F5C2E1A-9B7D-4C3E-8A61-2D4F6B8C0E12","start":4,"text":"Hello there",)"
    R"("words":[{"end":4.7,"start":4,"text":"Hello"},{"end":5.5,"start":4.7,"text":"there"}]})";

TEST(CaptionCue, InitialiserFloorsTheDurationButReadingKeepsIt) {
  for (auto [given, stored] : {std::pair{0.0, 0.1}, {0.05, 0.1}, {-1.0, 0.1}, {NAN, 0.1}, {2.0, 2.0}}) {
    EXPECT_EQ(CaptionCue(kID, 0, given, "a", {}).duration, stored) << given;
  }
  nlohmann::json json = nlohmann::json::parse(kCue);
  json["duration"] = 0;
  const auto zero = decodeJSON<CaptionCue>(json.dump());
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->duration, 0);
  EXPECT_EQ(zero->range().duration, 0);
  json["duration"] = -2;
  EXPECT_EQ(decodeJSON<CaptionCue>(json.dump())->range(), (TimeRange{4, 0}));
}

TEST(CaptionCue, JSONNeedsEveryKey) {
  const CaptionCue cue(kID, 4, 1.5, "Hello there", {{"Hello", 4, 4.7}, {"there", 4.7, 5.5}});
  EXPECT_EQ(encodeJSON(cue), kCue);
  EXPECT_EQ(decodeJSON<CaptionCue>(kCue), cue);

  nlohmann::json noWords = nlohmann::json::parse(kCue);
  noWords["words"] = nlohmann::json::array();
  EXPECT_EQ(decodeJSON<CaptionCue>(noWords.dump())->words.size(), 0u);

  struct Case {
    std::string json;
    std::string described;
  };
  std::vector<Case> cases;
  for (const char* key : {"id", "start", "duration", "text", "words"}) {
    nlohmann::json json = nlohmann::json::parse(kCue);
    json.erase(key);
    cases.push_back({json.dump(), std::string(key) + ": missing"});
  }
  for (const char* key : {"text", "start", "end"}) {
    nlohmann::json json = nlohmann::json::parse(kCue);
    json["words"][1].erase(key);
    cases.push_back({json.dump(), std::string("words.1.") + key + ": missing"});
  }
  nlohmann::json wrong = nlohmann::json::parse(kCue);
  wrong["words"][0]["text"] = 7;
  cases.push_back({wrong.dump(), "words.0.text: Expected to decode String but found a number instead."});
  wrong = nlohmann::json::parse(kCue);
  wrong["words"] = nullptr;
  cases.push_back({wrong.dump(), "words: Expected Array value but found null instead."});
  // Every key the cue lacks, named at once; a word that lacks keys too is not read.
  cases.push_back({R"({"text":"Hi","words":[{"start":1}]})", "missing id, start and duration"});
  cases.push_back({R"({"start":1,"words":[]})", "missing id, duration and text"});
  nlohmann::json halfWord = nlohmann::json::parse(kCue);
  halfWord["words"][1] = {{"start", 4.7}};
  cases.push_back({halfWord.dump(), "words.1: missing text and end"});
  // A value of the wrong kind beside them is not looked at: the missing keys are named.
  cases.push_back({R"({"start":"one","text":"Hi"})", "missing id, duration and words"});
  for (const Case& c : cases) {
    const auto result = decodeJSON<CaptionCue>(c.json);
    ASSERT_FALSE(result) << c.json;
    EXPECT_EQ(result.error().describe(), c.described) << c.json;
  }
}

TEST(CaptionCue, EqualCuesHashAlike) {
  const std::hash<CaptionCue> hash;
  const CaptionCue a(kID, 1, 2, "Hi", {{"Hi", 1, 3}});
  CaptionCue b = a;
  EXPECT_EQ(hash(a), hash(b));
  b.words[0].end = 2.5;
  EXPECT_NE(a, b);
  const std::unordered_set<CaptionCue> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace vx::CaptionCueTests
