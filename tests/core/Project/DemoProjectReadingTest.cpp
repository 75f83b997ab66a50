#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Project/BackgroundPreset.h"
#include "core/Project/DemoProject.h"
#include "core/Project/DemoProjectFixture.h"

namespace vx {
namespace {

using testing::fullDocument;
using json = nlohmann::json;

DemoProject::Read readOrFail(const std::string& text) {
  auto read = DemoProject::read(text);
  EXPECT_TRUE(read) << text << ": " << (read ? "" : read.error().describe());
  return read ? std::move(*read) : DemoProject::Read{};
}

std::string written(const DemoProject& project) {
  auto text = project.write();
  EXPECT_TRUE(text) << (text ? "" : text.error().message());
  return text ? *text : "{}";
}

std::set<std::string> writtenKeys(const DemoProject& project) {
  std::set<std::string> keys;
  const json object = json::parse(written(project));
  for (const auto& [key, value] : object.items()) keys.insert(key);
  return keys;
}

TEST(DemoProjectReading, AnEmptyObjectReadsAsACompleteDocument) {
  const Date before = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
  const auto [p, report] = readOrFail("{}");
  const Date after = std::chrono::system_clock::now();

  EXPECT_EQ(p.version, 1);
  EXPECT_NE(p.id, UUID{});
  EXPECT_EQ(p.name, "Untitled Demo");
  EXPECT_GE(p.createdAt, before);
  EXPECT_LE(p.createdAt, after);
  EXPECT_EQ(p.modifiedAt, p.createdAt);
  EXPECT_EQ(p.mode, DemoMode::desktopApp);
  EXPECT_EQ(p.sourceSize, (Size2{1920, 1080}));
  EXPECT_EQ(p.canvas, (Size2{1920, 1080}));
  EXPECT_TRUE(p.timeline.clips.empty());
  EXPECT_TRUE(p.assetDurations.empty());
  EXPECT_EQ(p.metadata.duration, 0);
  EXPECT_EQ(p.metadata.captureSize, (Size2{1920, 1080}));
  EXPECT_EQ(p.metadata.scaleFactor, 2);
  EXPECT_FALSE(p.metadata.rawCursorSamples);
  EXPECT_TRUE(p.metadata.cursorSamples.empty() && p.metadata.clicks.empty() && p.metadata.micLevels.empty());
  EXPECT_EQ(p.metadata.health, CaptureHealth{});
  EXPECT_EQ(p.layout, CanvasLayout::single());
  EXPECT_FALSE(p.intro || p.outro || p.cameraAsset || p.transcript || p.screenSceneChanges || p.sourceCrop ||
               p.voiceover || p.redactionScan);
  EXPECT_EQ(BackgroundPreset::all()[6].id, "mesh-warm");
  EXPECT_EQ(p.background, BackgroundPreset::all()[6].style);
  EXPECT_EQ(p.screen.padding, 0.055);
  EXPECT_EQ(p.screen, ScreenStyle{});
  // A document without "cursor" gets a new record's motion blur, not what "cursor": {} reads as.
  EXPECT_EQ(p.cursor.motionBlur, 0.5);
  EXPECT_EQ(p.cursor, CursorSettings{});
  EXPECT_EQ(p.camera, CameraSettings{});
  EXPECT_EQ(p.cameraOffset, 0);
  EXPECT_TRUE(p.layoutCues.empty() && p.cameraMoves.empty() && p.cameraFaces.empty());
  EXPECT_TRUE(p.zoomEvents.empty() && p.overlays.empty() && p.audioTracks.empty() && p.silences.empty());
  EXPECT_FALSE(p.captions.isEnabled);
  EXPECT_EQ(p.captions.position, (UnitPoint2{0.5, 0.88}));
  EXPECT_EQ(p.captions.highlightColor, (RGBAColor{1, 209 / 255.0, 102 / 255.0, 1}));
  EXPECT_EQ(p.captions.backgroundColor, (RGBAColor{0, 0, 0, 0.6}));
  EXPECT_EQ(p.cameraDirectorStyle, CameraDirectorStyle::launch);
  EXPECT_EQ(p.export_.size, (Size2{1920, 1080}));
  EXPECT_EQ(p.export_.fps, 60);
  EXPECT_EQ(p.export_.codec, VideoCodecChoice::h264);
  EXPECT_EQ(p.export_.container, ExportContainer::mp4);
  EXPECT_TRUE(p.export_.includeWatermark && p.export_.includesAudio);
  EXPECT_FALSE(p.export_.bitrateOverride || p.export_.presetID);
  EXPECT_TRUE(p.redactions.empty());
  EXPECT_EQ(p.redactionSettings.kinds, RedactionSettings::defaultKinds());
  EXPECT_FALSE(p.redactionSettings.prefersBlur);

  EXPECT_EQ(report, (DemoProject::ReadReport{true, true, true, true}));
}

TEST(DemoProjectReading, NullCountsAsMissingExceptThatAnyCameraOffsetKeyStopsTheEstimate) {
  json nulls = json::object();
  for (std::string_view key : DemoProject::fieldNames) nulls[std::string(key)] = nullptr;
  auto [fromNulls, nullReport] = readOrFail(nulls.dump());
  auto [fromNothing, emptyReport] = readOrFail("{}");
  fromNulls.id = fromNothing.id;
  fromNulls.createdAt = fromNothing.createdAt;
  fromNulls.modifiedAt = fromNothing.modifiedAt;
  EXPECT_EQ(fromNulls, fromNothing);
  EXPECT_EQ(nullReport, (DemoProject::ReadReport{true, true, true, false}));
}

// A document stored without an identity used to get a new one on every read, so the same file
// was a different project each time it was opened. The read says so, and the written document
// keeps the identity it was given.
TEST(DemoProjectReading, AMissingIdentityIsReportedAndKeptOnceWritten) {
  const std::string stored = R"({"name":"Old demo","createdAt":"2024-01-02T03:04:05Z"})";
  const auto first = readOrFail(stored);
  const auto second = readOrFail(stored);
  EXPECT_TRUE(first.report.madeNewID && second.report.madeNewID);
  EXPECT_TRUE(first.report.differsFromFile());
  EXPECT_NE(first.project.id, second.project.id);

  const auto reopened = readOrFail(written(first.project));
  EXPECT_EQ(reopened.project, first.project);
  EXPECT_FALSE(reopened.report.differsFromFile());

  const auto kept = readOrFail(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})");
  EXPECT_FALSE(kept.report.madeNewID);
  EXPECT_EQ(kept.project.id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(DemoProjectReading, AFullDocumentSurvivesWritingAndReading) {
  const DemoProject original = fullDocument();
  const std::string text = written(original);
  const auto [read, report] = readOrFail(text);
  EXPECT_EQ(read, original);
  EXPECT_EQ(std::hash<DemoProject>{}(read), std::hash<DemoProject>{}(original));
  EXPECT_FALSE(report.differsFromFile());
  EXPECT_EQ(written(read), text);
  EXPECT_EQ(json::parse(text)["version"], 3);
  EXPECT_EQ(json::parse(text)["export"]["fps"], 30);
  EXPECT_EQ(writtenKeys(original),
            std::set<std::string>(DemoProject::fieldNames.begin(), DemoProject::fieldNames.end()));
}

TEST(DemoProjectReading, AbsentOptionalsAreLeftOutAndStayAbsent) {
  DemoProject plain;
  plain.id = UUID::random();
  std::set<std::string> expected(DemoProject::fieldNames.begin(), DemoProject::fieldNames.end());
  for (const char* optional : {"intro", "outro", "cameraAsset", "transcript", "sourceCrop",
                               "screenSceneChanges", "voiceover", "redactionScan"})
    expected.erase(optional);
  EXPECT_EQ(writtenKeys(plain), expected);
  EXPECT_EQ(readOrFail(written(plain)).project, plain);
}

TEST(DemoProjectReading, FieldNamesAreTheThirtySevenKeysInKeyOrder) {
  const auto& names = DemoProject::fieldNames;
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), 37u);
  EXPECT_EQ(names[0], "version");
  EXPECT_EQ(names[1], "id");
  EXPECT_EQ(names[2], "name");
  EXPECT_EQ(names[19], "cameraOffset");
  EXPECT_EQ(names[28], "cameraDirectorStyle");
  EXPECT_EQ(names[33], "export");
  EXPECT_EQ(names[34], "redactions");
  EXPECT_EQ(names[35], "redactionSettings");
  EXPECT_EQ(names[36], "redactionScan");
}

TEST(DemoProjectReading, AnUnknownModeFailsButAnUnknownDirectorStyleReadsAsLaunch) {
  const auto mode = DemoProject::read(R"({"mode":"kiosk"})");
  ASSERT_FALSE(mode);
  EXPECT_EQ(codingPathText(mode.error().codingPath), "mode");

  struct Case {
    const char* value;
    CameraDirectorStyle expected;
  };
  const Case cases[] = {
      {R"("tutorial")", CameraDirectorStyle::tutorial},
      {R"("talkingHead")", CameraDirectorStyle::talkingHead},
      {R"("kiosk")", CameraDirectorStyle::launch},
      {R"("Tutorial")", CameraDirectorStyle::launch},
      {"7", CameraDirectorStyle::launch},
      {R"({"tutorial":{}})", CameraDirectorStyle::launch},
      {"null", CameraDirectorStyle::launch},
  };
  for (const Case& c : cases) {
    const auto read = readOrFail(std::string(R"({"name":"n","cameraDirectorStyle":)") + c.value + "}");
    EXPECT_EQ(read.project.cameraDirectorStyle, c.expected) << c.value;
    // Dropping the style's error must not drop what comes after it.
    EXPECT_EQ(read.project.name, "n") << c.value;
  }
}

// Each top-level key holding a value of another type fails the read at that key.
TEST(DemoProjectReading, AWrongTypeAtAnyKeyFailsAtThatKey) {
  const json full = json::parse(written(fullDocument()));
  for (const auto& [key, value] : full.items()) {
    if (key == "cameraDirectorStyle") continue;
    json broken = full;
    broken[key] = value.is_string() ? json(7) : json("wrong");
    const auto read = DemoProject::read(broken.dump());
    ASSERT_FALSE(read) << key;
    ASSERT_FALSE(read.error().codingPath.empty()) << key;
    EXPECT_EQ(std::get<std::string>(read.error().codingPath.front()), key);
    EXPECT_FALSE(read.error().message().empty());
  }
}

TEST(DemoProjectReading, IntegersMustBeWholeAndInRange) {
  struct Case {
    const char* json;
    bool reads;
  };
  const Case cases[] = {
      {R"({"version":3.0})", true},
      {R"({"version":9223372036854775807})", true},
      {R"({"version":1.5})", false},
      {R"({"version":9223372036854775808})", false},
      {R"({"version":18446744073709551616})", false},
      {R"({"version":1e300})", false},
      {R"({"sourceSize":{"width":1920.25,"height":1080}})", false},
      {R"({"export":{"fps":1e19}})", false},
      {R"({"metadata":{"health":{"framesWritten":-1e300}}})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(DemoProject::read(c.json).has_value(), c.reads) << c.json;
  EXPECT_EQ(readOrFail(R"({"version":3.0})").project.version, 3);
}

TEST(DemoProjectReading, NestingBeyondTheLimitIsAnErrorNotACrash) {
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_FALSE(DemoProject::read(R"({"ignored":)" + nested(100'000) + "}"));
  EXPECT_FALSE(DemoProject::read(R"({"timeline":{"clips":)" + nested(400) + "}}"));
  EXPECT_TRUE(DemoProject::read(R"({"ignored":)" + nested(400) + "}"));
}

// Every value anywhere in a full document, replaced by each of a set of hostile values: the read
// either fails with a sentence or gives a document that can be written, and whose file then reads
// back to the same file.
TEST(DemoProjectReading, HostileValuesAnywhereNeverCrashTheReader) {
  const json full = json::parse(written(fullDocument()));
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  const std::vector<json> hostile = {json(nullptr),    json(true),    json(-1),
                                     json(1.5),        json(1e300),   json::parse("18446744073709551615"),
                                     json("x"),        json::array(), json::object(),
                                     json::parse(deep)};

  std::vector<json::json_pointer> paths;
  const std::function<void(const json&, const json::json_pointer&)> collect =
      [&](const json& value, const json::json_pointer& at) {
        paths.push_back(at);
        if (value.is_object()) {
          for (const auto& [key, child] : value.items()) collect(child, at / key);
        } else if (value.is_array()) {
          // Later elements go through the same reader as the first.
          if (!value.empty()) collect(value[0], at / 0);
        }
      };
  collect(full, json::json_pointer());
  ASSERT_GT(paths.size(), 150u);

  std::size_t failures = 0;
  for (const json::json_pointer& path : paths) {
    for (const json& value : hostile) {
      json broken = full;
      broken[path] = value;
      const std::string text = broken.dump();
      const auto read = DemoProject::read(text);
      if (!read) {
        ++failures;
        EXPECT_FALSE(read.error().message().empty()) << path.to_string();
        continue;
      }
      const auto rewritten = read->project.write();
      if (!rewritten) {
        ADD_FAILURE() << path.to_string() << " = " << value.dump()
                      << " reads but cannot be written: " << rewritten.error().message();
        continue;
      }
      const auto again = DemoProject::read(*rewritten);
      ASSERT_TRUE(again) << path.to_string() << " = " << value.dump();
      EXPECT_EQ(again->project.write(), rewritten) << path.to_string() << " = " << value.dump();
    }
  }
  EXPECT_GT(failures, 0u);
}

TEST(DemoProjectReading, WritingANumberJSONCannotHoldFails) {
  DemoProject p = fullDocument();
  p.cameraOffset = std::numeric_limits<double>::quiet_NaN();
  const auto text = p.write();
  ASSERT_FALSE(text);
  EXPECT_FALSE(text.error().message().empty());
}

// Legacy documents have no "cameraOffset": it is estimated from how much shorter the camera file
// is than the first microphone clip's file.
TEST(DemoProjectReading, LegacyCameraOffset) {
  struct Case {
    const char* name;
    double microphoneLength;
    double clipSourceStart;
    bool secondTrackOnly;
    const char* offsetKey;
    double expected;
  };
  const Case cases[] = {
      {"1.5 s shorter", 101.5, 0, false, nullptr, 1.5},
      {"4 s is outside", 104.0, 0, false, nullptr, 0},
      {"0.05 s is outside", 100.05, 0, false, nullptr, 0},
      {"clip not from the file's start", 101.5, 0.5, false, nullptr, 0},
      {"only the first microphone track counts", 101.5, 0, true, nullptr, 0},
      {"a stored offset wins", 101.5, 0, false, "0.25", 0.25},
      {"a stored null is 0", 101.5, 0, false, "null", 0},
  };
  for (const Case& c : cases) {
    json doc = {{"cameraAsset", "camera.mov"},
                {"assetDurations", {{"camera.mov", 100.0}, {"microphone.m4a", c.microphoneLength}}}};
    const json clip = json::parse(
        *encodeJSON(AudioClip(UUID::random(), "microphone.m4a", 0, c.clipSourceStart, 100, 1, 0, 0, 1)));
    json tracks = json::array();
    if (c.secondTrackOnly) tracks.push_back({{"role", "microphone"}, {"clips", json::array()}});
    tracks.push_back({{"role", "microphone"}, {"clips", {clip}}});
    doc["audioTracks"] = tracks;
    if (c.offsetKey) doc["cameraOffset"] = json::parse(c.offsetKey);
    const auto [p, report] = readOrFail(doc.dump());
    EXPECT_NEAR(p.cameraOffset, c.expected, 1e-9) << c.name;
    EXPECT_EQ(report.estimatedCameraOffset, c.offsetKey == nullptr) << c.name;
  }
}

TEST(DemoProjectReading, WithoutACameraOrItsLengthNothingIsEstimated) {
  DemoProject p;
  p.assetDurations = {{"camera.mov", 100}, {"microphone.m4a", 101}};
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone,
                              {AudioClip(UUID::random(), "microphone.m4a", 0, 0, 5, 1, 0, 0, 1)})};
  EXPECT_FALSE(p.estimatedLegacyCameraOffset());
  p.cameraAsset = "camera.mov";
  EXPECT_NEAR(*p.estimatedLegacyCameraOffset(), 1, 1e-12);
  p.cameraAsset = "other.mov";
  EXPECT_FALSE(p.estimatedLegacyCameraOffset());
}

}  // namespace
}  // namespace vx
