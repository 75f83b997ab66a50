#include "mcp/Project/ProjectPatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Project/ProjectPackage.h"
#include "mcp/Project/ProjectJSON.h"
#include "mcp/Project/ProjectView.h"
#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx::ProjectPatchTests {
namespace {

const Date kNow = testing::fixtureDate(1'800'000'000'000);

JSONValue parsed(std::string_view text) { return *JSONValue::parse(text); }

std::expected<ProjectPatch::Result, MCPToolError> patched(std::string_view patch,
                                                          const DemoProject& project) {
  return ProjectPatch::apply(parsed(patch), project, kNow);
}

DemoProject stamped(DemoProject project) {
  project.modifiedAt = kNow;
  return project;
}

TEST(ProjectPatchApply, EmptyPatchOnlyStampsTheTime) {
  const DemoProject project = testing::projectWithEvents(50, 50);
  const auto result = patched("{}", project);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->changed.empty());
  EXPECT_EQ(result->project, stamped(project));
}

TEST(ProjectPatchApply, ANameLosesTheSpacesAroundItAsTheEditorsRenameDoes) {
  const auto result = patched(R"({"name": "  Spaced out\t"})", testing::projectWithEvents(5, 5));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.name, "Spaced out");
}

TEST(ProjectPatchApply, MergesObjectsAndReplacesArrays) {
  const DemoProject project = testing::fullDocument();

  auto result = patched(R"({"cursor": {"size": 2.5}})", project);
  ASSERT_TRUE(result) << result.error().message;
  DemoProject expected = stamped(project);
  expected.cursor.size = 2.5;
  EXPECT_EQ(result->project, expected);
  EXPECT_EQ(result->changed, (std::vector<std::string>{"cursor"}));

  result = patched(R"({"zoomEvents": []})", project);
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->project.zoomEvents.empty());

  const JSONValue background = *(*ProjectJSON::encode(project))["background"];
  result = ProjectPatch::apply(JSONValue::object({{"name", "Launch"},
                                                  {"screen", JSONValue::object({{"padding", 0.25}})},
                                                  {"background", background}}),
                               project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.name, "Launch");
  EXPECT_EQ(result->project.screen.padding, 0.25);
  EXPECT_EQ(result->changed, (std::vector<std::string>{"background", "name", "screen"}));
}

TEST(ProjectPatchApply, NullRemovesKeysToTheirDefaults) {
  const DemoProject project = testing::fullDocument();
  auto result = patched(R"({"intro": null, "name": null})", project);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.intro, std::nullopt);
  EXPECT_EQ(result->project.name, DemoProject::defaultName);
  EXPECT_EQ(result->project.outro, project.outro);
}

TEST(ProjectPatchApply, ModifiedAtIsAlwaysStamped) {
  const auto result = patched(R"({"modifiedAt": "2001-01-01T00:00:00.000Z"})", testing::fullDocument());
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.modifiedAt, kNow);
}

TEST(ProjectPatchApply, PatchedTranscriptKeepsItsWords) {
  const DemoProject project = testing::fullDocument();
  const auto result = patched(R"({"transcript": {"localeIdentifier": "de_DE"}})", project);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.transcript->localeIdentifier, "de_DE");
  EXPECT_EQ(result->project.transcript->words, project.transcript->words);
}

struct Refusal {
  std::string patch;
  std::string message;
};

TEST(ProjectPatchApply, RefusesWithTheKeyOrThePathInTheMessage) {
  const std::vector<Refusal> table = {
      {R"([1, 2])", "The patch must be a JSON object."},
      {R"("name")", "The patch must be a JSON object."},
      {R"({"timeline": {}})", R"("timeline" can't be changed. Use edit_timeline.)"},
      {R"({"id": "x"})", R"("id" can't be changed.)"},
      {R"({"version": 2})", R"("version" can't be changed.)"},
      {R"({"metadata": null})", R"("metadata" can't be changed.)"},
      {R"({"assetDurations": {}})", R"("assetDurations" can't be changed.)"},
      {R"({"createdAt": null})", R"("createdAt" can't be changed.)"},
      {R"({"foo": 1, "name": "x"})", R"("foo" is not a project field. Check get_project for the names.)"},
      {R"({"duration": 3})", R"("duration" is not a project field. Check get_project for the names.)"},
      {R"({"name": 5})", "name must be a string, not a number."},
      {R"({"name": " \t "})", "name must hold more than spaces. Give the project a name."},
      {R"({"name": ""})", "name must hold more than spaces. Give the project a name."},
      {R"({"canvas": {"width": "wide"}})", "canvas.width must be a whole number, not a string."},
      {R"({"cursor": 5})", "cursor must be an object, not a number."},
      {R"({"overlays": {"a": 1}})", "overlays must be a list, not an object."},
      {R"({"cursor": {"isVisible": "no"}})", "cursor.isVisible must be true or false, not a string."},
      {R"({"canvas": [1]})", "canvas must be an object, not a list."},
  };
  const DemoProject project = testing::fullDocument();
  for (const Refusal& row : table) {
    const auto result = patched(row.patch, project);
    ASSERT_FALSE(result) << row.patch;
    EXPECT_EQ(result.error().code, MCPErrorCode::invalidPatch) << row.patch;
    EXPECT_EQ(result.error().message, row.message) << row.patch;
  }
}

// The document's own JSON for `key` with one element's field replaced, to patch a list in place.
JSONValue listWith(const DemoProject& project, std::string_view key, std::size_t index,
                   std::string_view field, JSONValue value) {
  const JSONValue document = *ProjectJSON::encode(project);
  JSONValue::Array list = *document[key]->asArray();
  list[index] = ProjectJSON::with(list[index], field, std::move(value));
  return JSONValue::object({{key, JSONValue(std::move(list))}});
}

// The document's audio tracks with one field of the first track's first clip replaced (null: left out).
JSONValue audioClipWith(const DemoProject& project, std::string_view field, JSONValue value) {
  const JSONValue document = *ProjectJSON::encode(project);
  JSONValue::Array tracks = *document["audioTracks"]->asArray();
  JSONValue::Array clips = *tracks[0]["clips"]->asArray();
  clips[0] =
      value.isNull() ? ProjectJSON::without(clips[0], {field}) : ProjectJSON::with(clips[0], field, value);
  tracks[0] = ProjectJSON::with(tracks[0], "clips", JSONValue(std::move(clips)));
  return JSONValue::object({{"audioTracks", JSONValue(std::move(tracks))}});
}

TEST(ProjectPatchApply, DecodingErrorsNameTheirPathInLists) {
  DemoProject project = testing::fullDocument();
  project.zoomEvents = {project.zoomEvents[0], project.zoomEvents[0], project.zoomEvents[0]};
  auto result = ProjectPatch::apply(listWith(project, "zoomEvents", 2, "scale", "big"), project, kNow);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "zoomEvents.2.scale must be a number, not a string.");

  const JSONValue document = *ProjectJSON::encode(project);
  JSONValue::Array tracks = *document["audioTracks"]->asArray();
  JSONValue::Array clips = *tracks[0]["clips"]->asArray();
  clips[0] = ProjectJSON::without(clips[0], {"asset"});
  tracks[0] = ProjectJSON::with(tracks[0], "clips", JSONValue(std::move(clips)));
  result =
      ProjectPatch::apply(JSONValue::object({{"audioTracks", JSONValue(std::move(tracks))}}), project, kNow);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, MCPErrorCode::invalidPatch);
  EXPECT_EQ(result.error().message, "audioTracks.0.clips.0.asset: missing");

  // A cue the agent wrote with its text alone hears of every key it lacks in one answer.
  result = ProjectPatch::apply(parsed(R"({"captions": {"cues": [{"text": "Hello"}]}})"), project, kNow);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "captions.cues.0: missing id, start, duration and words");
}

// A patch that makes the document's background the image `name`: its present kind removed.
JSONValue backgroundImage(const DemoProject& project, std::string_view name) {
  const JSONValue document = *ProjectJSON::encode(project);
  JSONValue::Object background;
  for (const auto& [kind, value] : *document["background"]->asObject())
    background.insert_or_assign(kind, nullptr);
  background.insert_or_assign("image", JSONValue::object({{"assetName", name}, {"blur", 0}}));
  return JSONValue::object({{"background", JSONValue(std::move(background))}});
}

TEST(ProjectPatchApply, RefusesValuesOutsideTheirRangesWithTheirPath) {
  const DemoProject project = testing::fullDocument();
  const std::vector<std::pair<JSONValue, std::string>> table = {
      {parsed(R"({"canvas": {"width": 10, "height": 1080}})"), "canvas.width must be 64–7680."},
      {parsed(R"({"canvas": {"width": 1920, "height": 100000}})"), "canvas.height must be 64–7680."},
      {parsed(R"({"sourceSize": {"width": 0, "height": 0}})"), "sourceSize.width must be 2–7680."},
      {parsed(R"({"export": {"fps": 0}})"), "export.fps must be 1–120."},
      {parsed(R"({"export": {"size": {"width": -2, "height": 1080}}})"),
       "export.size.width must be 64–7680."},
      {parsed(R"({"export": {"bitrateOverride": 0}})"), "export.bitrateOverride must be more than 0."},
      {parsed(R"({"export": {"codec": "proRes422", "container": "mp4"}})"),
       "export.container must be mov for the codec proRes422; ProRes can go in a MOV only."},
      {listWith(project, "overlays", 0, "duration", 0.05), "overlays.0.duration must be at least 0.1 s."},
      {listWith(project, "overlays", 0, "duration", -1), "overlays.0.duration must be at least 0.1 s."},
      {audioClipWith(project, "duration", 0), "audioTracks.0.clips.0.duration must be more than 0 s."},
      {audioClipWith(project, "speed", -1), "audioTracks.0.clips.0.speed must be more than 0."},
      // Asset names are names of files in the package's assets folder.
      {audioClipWith(project, "asset", "../../etc/shadow"),
       "audioTracks.0.clips.0.asset must be the name of a file in the project's assets folder, not a path."},
      {audioClipWith(project, "asset", "/etc/passwd"),
       "audioTracks.0.clips.0.asset must be the name of a file in the project's assets folder, not a path."},
      {audioClipWith(project, "asset", ".."),
       "audioTracks.0.clips.0.asset must be the name of a file in the project's assets folder, not a path."},
      {parsed(R"({"cameraAsset": "sub/camera.mov"})"),
       "cameraAsset must be the name of a file in the project's assets folder, not a path."},
      {parsed(R"({"camera": {"lutAsset": "../look.cube"}})"),
       "camera.lutAsset must be the name of a file in the project's assets folder, not a path."},
      {backgroundImage(project, "../../../wallpaper.png"),
       "background.image.assetName must be the name of a file in the project's assets folder, not a path."},
  };
  testing::inEachLocale([&] {
    for (const auto& [patch, message] : table) {
      const auto result = ProjectPatch::apply(patch, project, kNow);
      ASSERT_FALSE(result) << *patch.data() << " gave " << *ProjectView::make(result->project)->data();
      EXPECT_EQ(result.error().code, MCPErrorCode::invalidPatch);
      EXPECT_EQ(result.error().message, message);
    }
  });
}

TEST(ProjectPatchApply, AZoomOrATextTheAgentChangesIsTheUsersAsInTheEditor) {
  DemoProject project = testing::fullDocument();
  ZoomEvent later = project.zoomEvents[0];
  later.id = UUID::random();
  later.start = project.zoomEvents[0].start + 5;
  project.zoomEvents.push_back(later);
  for (ZoomEvent& z : project.zoomEvents) z.isAutomatic = true;
  project.overlays.push_back(project.overlays[0]);
  project.overlays[1].id = UUID::random();
  project.overlays[1].kind = OverlayKind::blur({0.1, 0.1, 0.2, 0.2}, 12);
  for (Overlay& o : project.overlays) o.isAutomatic = true;

  // The first zoom moved past the second, the agent copying its mark as it stood.
  auto result =
      ProjectPatch::apply(listWith(project, "zoomEvents", 0, "start", later.start + 1), project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_EQ(result->project.zoomEvents.size(), 2u);
  EXPECT_EQ(result->project.zoomEvents[0].id, later.id) << "in time order";
  EXPECT_TRUE(result->project.zoomEvents[0].isAutomatic) << "unchanged";
  EXPECT_FALSE(result->project.zoomEvents[1].isAutomatic);

  // A text moved is the user's; a privacy region keeps its mark; a mark alone is the agent's to set.
  JSONValue overlays = listWith(project, "overlays", 0, "start", 3);
  result = ProjectPatch::apply(overlays, project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(result->project.overlays[0].isAutomatic);
  result = ProjectPatch::apply(listWith(project, "overlays", 1, "start", 3), project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->project.overlays[1].isAutomatic);
  result = ProjectPatch::apply(listWith(project, "overlays", 0, "isAutomatic", false), project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(result->project.overlays[0].isAutomatic);
  result = ProjectPatch::apply(listWith(project, "zoomEvents", 1, "isAutomatic", true), project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->project.zoomEvents[1].isAutomatic);
}

TEST(ProjectPatchApply, ReadingBringsZoomsAndTitleCardsIntoRange) {
  DemoProject project = testing::fullDocument();
  JSONValue patch = listWith(project, "zoomEvents", 0, "scale", 0.5);
  patch = ProjectJSON::with(patch, "intro", JSONValue::object({{"duration", 0}}));
  const auto result = ProjectPatch::apply(patch, project, kNow);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.intro->duration, TitleCard::kMinimumDuration);
  EXPECT_EQ(result->project.zoomEvents[0].scale, ZoomEvent::kMinimumScale);
}

TEST(ProjectPatchApply, ChecksOnlyTheFieldsItChanges) {
  DemoProject project = testing::fullDocument();
  project.canvas = {10, 10};  // out of range already, and left alone
  const auto result = patched(R"({"name": "Kept"})", project);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->project.canvas, (Size2{10, 10}));
}

// Only the members a patch names are read and written again: the document comes out as the whole
// tree's merge reads back, wherever the patch's keys fall among the document's, whether they add,
// replace, merge into or remove a member.
TEST(ProjectPatchApply, IsTheMergeOfTheWholeDocumentReadBack) {
  DemoProject project = testing::fullDocument();
  project.voiceover.reset();
  const char* patches[] = {
      R"({"background": null, "cursor": {"smoothing": 0.25}, "name": "A", "screen": {"inset": 0.01}})",
      R"({"intro": null, "voiceover": null, "zoomEvents": []})",
      R"({"camera": {"isEnabled": false}, "cameraOffset": 0.25, "silences": []})",
      R"({"audioTracks": [], "cameraAsset": null, "sourceCrop": null, "export": {"fps": 60}})",
  };
  for (const char* text : patches) {
    const JSONValue patch = parsed(text);
    const auto result = ProjectPatch::apply(patch, project, kNow);
    ASSERT_TRUE(result) << text;
    auto whole = ProjectPackage::decode(*ProjectPatch::merge(*ProjectJSON::encode(project), patch).data());
    ASSERT_TRUE(whole) << text;
    whole->modifiedAt = kNow;
    whole->metadata = project.metadata;
    EXPECT_EQ(*ProjectJSON::encode(result->project), *ProjectJSON::encode(*whole)) << text;
  }
}

TEST(ProjectPatchMerge, FollowsTheMergePatchRules) {
  struct Case {
    const char* target;
    const char* patch;
    const char* merged;
  };
  const std::vector<Case> table = {
      {R"({"a":"b"})", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":"b"})", R"({"b":"c"})", R"({"a":"b","b":"c"})"},
      {R"({"a":"b"})", R"({"a":null})", R"({})"},
      {R"({"a":"b","b":"c"})", R"({"a":null})", R"({"b":"c"})"},
      {R"({"a":["b"]})", R"({"a":"c"})", R"({"a":"c"})"},
      {R"({"a":"c"})", R"({"a":["b"]})", R"({"a":["b"]})"},
      {R"({"a":{"b":"c"}})", R"({"a":{"b":"d","c":null}})", R"({"a":{"b":"d"}})"},
      {R"({"a":[{"b":"c"}]})", R"({"a":[1]})", R"({"a":[1]})"},
      {R"(["a","b"])", R"(["c","d"])", R"(["c","d"])"},
      {R"({"a":"b"})", R"(["c"])", R"(["c"])"},
      {R"({"a":"foo"})", "null", "null"},
      {R"({"e":null})", R"({"a":1})", R"({"a":1,"e":null})"},
      {R"([1,2])", R"({"a":"b","c":null})", R"({"a":"b"})"},
      {R"({})", R"({"a":{"bb":{"ccc":null}}})", R"({"a":{"bb":{}}})"},
  };
  for (const Case& row : table) {
    EXPECT_EQ(ProjectPatch::merge(parsed(row.target), parsed(row.patch)), parsed(row.merged)) << row.patch;
  }
}

}  // namespace
}  // namespace vx::ProjectPatchTests
