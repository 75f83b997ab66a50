#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Metadata/RecordingMetadata.h"

namespace vx {
namespace {

const UUID kClickID = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID kKeyID = *UUID::fromString("0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69");

RecordingMetadata sampleMetadata() {
  RecordingMetadata m(12.5, {2880, 1800}, 1);
  m.cursorSamples = {{0, {0.1, 0.2}, CursorKind::arrow}, {0.5, {0.3, 0.4}, CursorKind::iBeam}};
  m.rawCursorSamples = CowVector<CursorSample>{{0, {0.1, 0.25}, CursorKind::arrow}};
  m.clicks = {ClickEvent(kClickID, 0.25, {0.5, 0.5}, MouseButton::right, true, true, 0.75,
                         "org.example.editor", NormalizedRect{0.1, 0.1, 0.5, 0.5})};
  m.keystrokes = {KeystrokeEvent(kKeyID, 1.5, {"\u2318", "S"}, true, "org.example.editor")};
  m.appSpans = {{0, 10, "org.example.editor", "Editor"}, {10, 2.5, "org.example.shell", "Shell"}};
  m.micLevels = {0.1f, 0.25f, 0};
  m.health = CaptureHealth{750, 1, 0, 30};
  m.health.microphoneLost = false;
  return m;
}

TEST(RecordingMetadataJSON, RoundTripsEveryField) {
  const RecordingMetadata m = sampleMetadata();
  const auto text = encodeJSON(m);
  ASSERT_TRUE(text);
  EXPECT_EQ(
      *text,
      R"({"appSpans":[{"bundleID":"org.example.editor","duration":10,"name":"Editor","t":0},)"
      R"({"bundleID":"org.example.shell","duration":2.5,"name":"Shell","t":10}],)"
      R"("captureSize":{"height":1800,"width":2880},)"
      R"("clicks":[{"application":"org.example.editor","button":"right","dragEnd":0.75,)"
      R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","isDoubleClick":true,"isDrag":true,)"
      R"("position":{"x":0.5,"y":0.5},"t":0.25,"windowFrame":{"height":0.5,"width":0.5,"x":0.1,"y":0.1}}],)"
      R"("cursorSamples":[[0,0.1,0.2],[0.5,0.3,0.4,"iBeam"]],"duration":12.5,)"
      R"("health":{"captureLost":false,"droppedFrames":1,"framesWritten":750,"interruptedAt":[],)"
      R"("interruptions":0,"memoryPressureEvents":0,"microphoneLost":false,"repeatedFrames":30,)"
      R"("writerRejectedFrames":0},)"
      R"("keystrokes":[{"application":"org.example.editor","id":"0F5C2D7A-9B1E-4C3D-8A6F-1E2D3C4B5A69",)"
      R"("isShortcut":true,"keys":["⌘","S"],"t":1.5}],)"
      R"("micLevels":[0.1,0.25,0],"rawCursorSamples":[[0,0.1,0.25]],"scaleFactor":1})");
  const auto back = decodeJSON<RecordingMetadata>(*text);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, m);
  EXPECT_EQ(std::hash<RecordingMetadata>{}(*back), std::hash<RecordingMetadata>{}(m));
  EXPECT_EQ(encodeJSON(*back), text);
}

TEST(RecordingMetadataJSON, MissingAndNullKeysTakeTheDefaults) {
  for (const char* text :
       {"{}", R"({"duration":null,"captureSize":null,"rawCursorSamples":null,"health":null,)"
              R"("micLevels":null,"unknown":[1]})"}) {
    const auto m = decodeJSON<RecordingMetadata>(text);
    ASSERT_TRUE(m) << text;
    EXPECT_EQ(*m, RecordingMetadata{}) << text;
    EXPECT_EQ(m->duration, 0);
    EXPECT_EQ(m->captureSize, (Size2{1920, 1080}));
    EXPECT_EQ(m->scaleFactor, 2);
    EXPECT_FALSE(m->rawCursorSamples);
    EXPECT_EQ(m->health, CaptureHealth{});
    EXPECT_TRUE(m->isEmpty());
  }
  const auto text = encodeJSON(RecordingMetadata{});
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("rawCursorSamples"), std::string::npos);
}

TEST(RecordingMetadataJSON, AnEmbeddedCursorIsWrittenOnlyWhenTrue) {
  RecordingMetadata m = sampleMetadata();
  const auto plain = encodeJSON(m);
  m.cursorEmbedded = true;
  const auto embedded = encodeJSON(m);
  ASSERT_TRUE(plain && embedded);
  EXPECT_EQ(plain->find("cursorEmbedded"), std::string::npos);
  ASSERT_NE(embedded->find(R"("cursorEmbedded":true,"cursorSamples")"), std::string::npos) << *embedded;
  const auto back = decodeJSON<RecordingMetadata>(*embedded);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(*back, m);
  EXPECT_NE(std::hash<RecordingMetadata>{}(*back), std::hash<RecordingMetadata>{}(sampleMetadata()));
  EXPECT_FALSE(decodeJSON<RecordingMetadata>(R"({"cursorEmbedded":false})")->cursorEmbedded);
  EXPECT_FALSE(decodeJSON<RecordingMetadata>(R"({"cursorEmbedded":"yes"})"));
}

TEST(RecordingMetadataJSON, ClicksNeedTheirSixKeysAndKeepStoredPositions) {
  const std::string click =
      R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","t":1,"position":{"x":1.2,"y":-0.1},"button":"left",)"
      R"("isDoubleClick":false,"isDrag":false,"dragEnd":null})";
  const auto read = decodeJSON<ClickEvent>(click);
  ASSERT_TRUE(read) << read.error().describe();
  EXPECT_EQ(read->position, (UnitPoint2{1.2, -0.1}));
  EXPECT_FALSE(read->dragEnd);
  EXPECT_EQ(ClickEvent(UUID{}, 1, {1.2, -0.1}, MouseButton::left).position, (UnitPoint2{1, 0}));
  // A click without a place, and one taken from the pictures, say so; every earlier file's clicks
  // are placed and were told by the desktop.
  EXPECT_TRUE(read->isPlaced);
  EXPECT_FALSE(read->isInferred);
  const struct {
    bool ClickEvent::*flag;
    bool value;
    const char* written;
  } exceptions[] = {{&ClickEvent::isPlaced, false, R"("placed":false)"},
                    {&ClickEvent::isInferred, true, R"("inferred":true)"}};
  for (const auto& exception : exceptions) {
    ClickEvent unusual = *read;
    unusual.*exception.flag = exception.value;
    const auto written = encodeJSON(unusual);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find(exception.written), std::string::npos) << *written;
    EXPECT_EQ(decodeJSON<ClickEvent>(*written), unusual);
    EXPECT_NE(std::hash<ClickEvent>{}(unusual), std::hash<ClickEvent>{}(*read));
  }
  EXPECT_EQ(encodeJSON(*read)->find("placed"), std::string::npos);
  EXPECT_EQ(encodeJSON(*read)->find("inferred"), std::string::npos);

  for (const char* key : {"id", "t", "position", "button", "isDoubleClick", "isDrag"}) {
    auto json = nlohmann::json::parse(click);
    json.erase(key);
    const auto missing = decodeJSON<ClickEvent>(json.dump());
    ASSERT_FALSE(missing) << key;
    EXPECT_EQ(missing.error().kind, DecodingError::Kind::keyNotFound) << key;
    EXPECT_EQ(missing.error().key, key);
  }
  auto json = nlohmann::json::parse(click);
  json["button"] = "primary";
  EXPECT_EQ(decodeJSON<ClickEvent>(json.dump()).error().describe(),
            "button: Cannot initialize MouseButton from invalid String value primary");
  for (const char* span :
       {R"({"t":0,"duration":1,"bundleID":"a"})", R"({"t":0,"duration":1,"name":"A"})",
        R"({"t":0,"bundleID":"a","name":"A"})", R"({"duration":1,"bundleID":"a","name":"A"})"}) {
    EXPECT_FALSE(decodeJSON<AppFocusSpan>(span)) << span;
  }
}

TEST(RecordingMetadataJSON, MicLevelsAreFloatsAndOutOfRangeIsAnError) {
  const auto m = decodeJSON<RecordingMetadata>(R"({"micLevels":[0.5,1e-50,3.4e38]})");
  ASSERT_TRUE(m) << m.error().describe();
  EXPECT_EQ(m->micLevels.get(), (std::vector<float>{0.5f, 0, 3.4e38f}));
  const auto huge = decodeJSON<RecordingMetadata>(R"({"micLevels":[0.5,1e39]})");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().describe(), "micLevels.1: Parsed JSON number <1e+39> does not fit in Float.");
  EXPECT_FALSE(decodeJSON<RecordingMetadata>(R"({"micLevels":[0.5,null]})"));
  EXPECT_FALSE(decodeJSON<RecordingMetadata>(R"({"micLevels":"loud"})"));
}

// Every value of a valid document replaced, one at a time, by values of every other shape: each
// read must end in a value or an error with its path, never a crash (this runs under ASan/UBSan).
TEST(RecordingMetadataJSON, MalformedInputSweepGivesErrorsNotCrashes) {
  const nlohmann::json valid = nlohmann::json::parse(*encodeJSON(sampleMetadata()));
  const std::vector<nlohmann::json> replacements = {
      nullptr,
      true,
      "text",
      1.5,
      -1,
      1e300,
      9223372036854775807LL,
      18446744073709551615ULL,
      nlohmann::json::array(),
      nlohmann::json::object(),
      nlohmann::json::parse("[[[[[[[[1]]]]]]]]"),
      nlohmann::json::parse(R"({"a":{"b":{}}})"),
  };
  std::vector<nlohmann::json::json_pointer> pointers;
  const std::function<void(const nlohmann::json&, const nlohmann::json::json_pointer&)> walk =
      [&](const nlohmann::json& node, const nlohmann::json::json_pointer& at) {
        pointers.push_back(at);
        if (node.is_object()) {
          for (const auto& [key, child] : node.items()) walk(child, at / key);
        } else if (node.is_array()) {
          for (std::size_t i = 0; i < node.size(); ++i) walk(node[i], at / i);
        }
      };
  walk(valid, nlohmann::json::json_pointer());
  ASSERT_GT(pointers.size(), 60u);

  std::size_t failures = 0;
  for (const auto& pointer : pointers) {
    for (const nlohmann::json& replacement : replacements) {
      nlohmann::json mutated = valid;
      mutated[pointer] = replacement;
      const auto result = decodeJSON<RecordingMetadata>(mutated.dump());
      if (result) {
        EXPECT_TRUE(encodeJSON(*result)) << pointer.to_string() << " = " << replacement.dump();
      } else {
        ++failures;
        EXPECT_FALSE(result.error().message().empty());
        EXPECT_FALSE(result.error().describe().empty());
      }
    }
  }
  EXPECT_GT(failures, pointers.size());

  struct Case {
    const char* text;
    const char* described;
  };
  const Case cases[] = {
      {R"({"duration":"long"})", "duration: Expected to decode Double but found a string instead."},
      {R"({"captureSize":{"width":1920.5,"height":1080}})",
       "captureSize.width: Parsed JSON number <1920.5> does not fit in Int."},
      {R"({"captureSize":{"width":1e40,"height":1080}})",
       "captureSize.width: Parsed JSON number <1e+40> does not fit in Int."},
      {R"({"captureSize":{"width":1920}})", "captureSize.height: missing"},
      {R"({"cursorSamples":[[0,0,0],[1,0.5]]})",
       "cursorSamples.1.2: Expected Double value but found null instead."},
      {R"({"cursorSamples":[[0,0,0],null]})",
       "cursorSamples.1: Expected Array value but found null instead."},
      {R"({"rawCursorSamples":{}})",
       "rawCursorSamples: Expected to decode Array but found a dictionary instead."},
      {R"({"clicks":[{"t":1}]})", "clicks.0: missing id, position, button, isDoubleClick and isDrag"},
      {R"({"keystrokes":[{"keys":["A"]}]})", "keystrokes.0.t: missing"},
      {R"({"appSpans":[{"t":0,"duration":1,"bundleID":"a","name":7}]})",
       "appSpans.0.name: Expected to decode String but found a number instead."},
      {R"({"health":{"droppedFrames":2.5}})",
       "health.droppedFrames: Parsed JSON number <2.5> does not fit in Int."},
      {R"({"health":[]})", "health: Expected to decode Dictionary but found an array instead."},
      {R"({"scaleFactor":[[[[[[[[[[[[[[[[[[[[2]]]]]]]]]]]]]]]]]]]]})",
       "scaleFactor: Expected to decode Double but found an array instead."},
  };
  for (const Case& c : cases) {
    const auto result = decodeJSON<RecordingMetadata>(c.text);
    ASSERT_FALSE(result) << c.text;
    EXPECT_EQ(result.error().describe(), c.described) << c.text;
  }
  for (const std::string& deep : {std::string(100000, '['), R"({"cursorSamples":)" + std::string(511, '[') +
                                                                std::string(511, ']') + "}"}) {
    EXPECT_FALSE(decodeJSON<RecordingMetadata>(deep));
  }
}

TEST(RecordingMetadata, CursorPositionInterpolatesAndHoldsTheEnds) {
  RecordingMetadata m;
  EXPECT_FALSE(m.cursorPosition(1));
  m.cursorSamples = {{4, {0.3, 0.7}, CursorKind::iBeam}};
  for (double t : {-1.0, 4.0, 100.0}) EXPECT_EQ(m.cursorPosition(t), (UnitPoint2{0.3, 0.7})) << t;

  m.cursorSamples = {{1, {0, 0}, CursorKind::arrow}, {2, {1, 1}, CursorKind::arrow}};
  struct Case {
    double t;
    UnitPoint2 expected;
  };
  for (const Case& c : {Case{1.5, {0.5, 0.5}}, Case{0, {0, 0}}, Case{3, {1, 1}}, Case{1.25, {0.25, 0.25}}}) {
    EXPECT_EQ(m.cursorPosition(c.t), c.expected) << c.t;
  }

  m.cursorSamples = {{1, {0.1, 0.1}, CursorKind::arrow}, {1, {0.9, 0.9}, CursorKind::arrow}};
  EXPECT_EQ(m.cursorPosition(0.5), (UnitPoint2{0.1, 0.1}));
  EXPECT_EQ(m.cursorPosition(1), (UnitPoint2{0.1, 0.1}));
  EXPECT_EQ(m.cursorPosition(1.5), (UnitPoint2{0.9, 0.9}));

  // Many samples: the search lands between the right pair, and equal times take the earlier one.
  std::vector<CursorSample> path;
  for (int i = 0; i <= 1000; ++i) path.push_back({i / 10.0, {i / 1000.0, 1 - i / 1000.0}, CursorKind::arrow});
  path.insert(path.begin() + 501, {50.0, {0.9, 0.9}, CursorKind::arrow});
  m.cursorSamples = path;
  const auto between = m.cursorPosition(12.35);
  ASSERT_TRUE(between);
  EXPECT_NEAR(between->x, 0.1235, 1e-12);
  EXPECT_NEAR(between->y, 0.8765, 1e-12);
  EXPECT_EQ(m.cursorPosition(50), (UnitPoint2{0.9, 0.9}));
  const auto after = m.cursorPosition(50.05);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->x, 0.9 + 0.5 * (0.501 - 0.9), 1e-12);
}

TEST(RecordingMetadata, ApplicationTakesTheLatestSpanCoveringTheTime) {
  RecordingMetadata m;
  EXPECT_FALSE(m.application(0));
  m.appSpans = {{0, 10, "a", "A"}, {5, 2, "b", "B"}, {10, 5, "c", "C"}};
  struct Case {
    double t;
    const char* bundleID;
  };
  for (const Case& c : {Case{0, "a"}, Case{4.99, "a"}, Case{5, "b"}, Case{7, "a"}, Case{10, "c"},
                        Case{15, nullptr}, Case{-1, nullptr}}) {
    const auto span = m.application(c.t);
    if (c.bundleID == nullptr) {
      EXPECT_FALSE(span) << c.t;
    } else {
      ASSERT_TRUE(span) << c.t;
      EXPECT_EQ(span->bundleID, c.bundleID) << c.t;
    }
  }
}

TEST(RecordingMetadata, IsEmptyLooksOnlyAtSamplesAndClicks) {
  RecordingMetadata m;
  m.keystrokes = {KeystrokeEvent(UUID::random(), 1, {"\u21A9"}, false)};
  m.appSpans = {{0, 1, "a", "A"}};
  EXPECT_TRUE(m.isEmpty());
  m.clicks = {ClickEvent(UUID::random(), 1, {0.5, 0.5}, MouseButton::left)};
  EXPECT_FALSE(m.isEmpty());
}

TEST(RecordingMetadata, CopiesShareTheLargeLists) {
  const RecordingMetadata m = sampleMetadata();
  RecordingMetadata copy = m;
  EXPECT_TRUE(copy.cursorSamples.sharesStorageWith(m.cursorSamples));
  EXPECT_TRUE(copy.micLevels.sharesStorageWith(m.micLevels));
  copy.cursorSamples.mutate().push_back({13, {0, 0}, CursorKind::arrow});
  EXPECT_EQ(m.cursorSamples.size(), 2u);
  EXPECT_NE(copy, m);
}

}  // namespace
}  // namespace vx
