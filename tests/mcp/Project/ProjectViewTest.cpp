#include "mcp/Project/ProjectView.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/Project/RippleEditing.h"
#include "mcp/Project/ProjectJSON.h"
#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx {
namespace {

std::set<std::string> keysOf(const JSONValue& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : *object.asObject()) keys.insert(key);
  return keys;
}

JSONValue firstElements(const JSONValue& array, std::size_t count) {
  const JSONValue::Array& all = *array.asArray();
  return JSONValue(JSONValue::Array(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)));
}

// What the view must be: the document's whole encoding with the table's keys removed, the two
// event lists cut and "duration" added.
JSONValue expectedView(const DemoProject& project) {
  const JSONValue document = *ProjectJSON::encode(project);
  JSONValue metadata =
      ProjectJSON::without(*document["metadata"], {"cursorSamples", "rawCursorSamples", "micLevels"});
  for (const char* list : {"clicks", "keystrokes"}) {
    const JSONValue& events = *metadata[list];
    if (events.asArray()->size() > ProjectView::eventCap)
      metadata = ProjectJSON::with(metadata, list, firstElements(events, ProjectView::eventCap));
  }
  JSONValue view = ProjectJSON::with(ProjectJSON::without(document, {"cameraFaces"}), "metadata", metadata);
  if (const JSONValue* transcript = view["transcript"])
    view = ProjectJSON::with(view, "transcript", ProjectJSON::without(*transcript, {"envelope"}));
  return ProjectJSON::with(view, "duration", project.duration());
}

TEST(ProjectViewMake, IsTheDocumentWithoutItsBulkAndWithTheDuration) {
  const DemoProject project = testing::projectWithEvents(1200, 700);
  const JSONValue view = *ProjectView::make(project);

  EXPECT_EQ(view, expectedView(project));

  std::set<std::string> topLevel(DemoProject::fieldNames.begin(), DemoProject::fieldNames.end());
  topLevel.erase("cameraFaces");
  topLevel.insert("duration");
  EXPECT_EQ(keysOf(view), topLevel);
  const std::set<std::string> metadataKeys = keysOf(*view["metadata"]);
  for (const char* gone : {"cursorSamples", "rawCursorSamples", "micLevels"})
    EXPECT_FALSE(metadataKeys.contains(gone));
  EXPECT_TRUE(metadataKeys.contains("appSpans"));
  EXPECT_TRUE(metadataKeys.contains("health"));
  EXPECT_FALSE(keysOf(*view["transcript"]).contains("envelope"));
  EXPECT_TRUE(keysOf(*view["transcript"]).contains("words"));

  // Exactly the first 500, in order.
  const JSONValue::Array& clicks = *(*view["metadata"])["clicks"]->asArray();
  ASSERT_EQ(clicks.size(), 500u);
  EXPECT_EQ(*clicks.front()["id"], JSONValue(project.metadata.clicks[0].id.uuidString()));
  EXPECT_EQ(*clicks.back()["id"], JSONValue(project.metadata.clicks[499].id.uuidString()));
  EXPECT_EQ((*view["metadata"])["keystrokes"]->asArray()->size(), 500u);
}

TEST(ProjectViewMake, KeepsEventListsUpToTheCap) {
  const DemoProject project = testing::projectWithEvents(500, 3);
  const JSONValue view = *ProjectView::make(project);
  EXPECT_EQ((*view["metadata"])["clicks"]->asArray()->size(), 500u);
  EXPECT_EQ((*view["metadata"])["keystrokes"]->asArray()->size(), 3u);
  EXPECT_EQ(view, expectedView(project));
}

TEST(ProjectViewMake, WithoutTranscriptLeavesTheKeyOut) {
  DemoProject project = testing::fullDocument();
  project.transcript.reset();
  const JSONValue view = *ProjectView::make(project);
  EXPECT_EQ(view["transcript"], nullptr);
  EXPECT_EQ(view, expectedView(project));
}

TEST(ProjectViewMake, DurationIsTheTimelinesNotTheRecordings) {
  DemoProject project = testing::spokenProject();
  RippleEditing::removeTimeRange(project, TimeRange{2, 3});
  const JSONValue view = *ProjectView::make(project);
  EXPECT_EQ(*view["duration"], JSONValue(7));
  EXPECT_EQ(*(*view["metadata"])["duration"], JSONValue(10));
}

TEST(ProjectViewMake, WritesTheSameTextInEveryLocale) {
  DemoProject project = testing::fullDocument();
  project.timeline = testing::continuousClips({2.5, 0.125});
  const std::string reference = *ProjectView::make(project)->data();
  EXPECT_NE(reference.find(R"("duration":2.625)"), std::string::npos);
  testing::inEachLocale([&] { EXPECT_EQ(*ProjectView::make(project)->data(), reference); });
}

// Made from an earlier document's view, the view is what make gives, byte for byte: the fields
// changed, added and taken away, and the duration of the new timeline.
TEST(ProjectViewMakeFrom, IsTheViewMadeWhole) {
  const DemoProject original = testing::projectWithEvents(600, 20);
  struct Change {
    const char* name;
    void (*apply)(DemoProject&);
  };
  const Change changes[] = {
      {"nothing", [](DemoProject&) {}},
      {"a setting", [](DemoProject& p) { p.name = "Launch"; }},
      {"a zoom moved", [](DemoProject& p) { p.zoomEvents.front().scale = 2.5; }},
      {"the timeline cut",
       [](DemoProject& p) {
         RippleEditing::removeTimeRange(p, TimeRange{0.5, 1});
       }},
      {"the recorded events", [](DemoProject& p) { p.metadata.clicks = {}; }},
      {"the transcript and the cards gone",
       [](DemoProject& p) {
         p.transcript.reset();
         p.intro.reset();
         p.sourceCrop.reset();
       }},
      {"the camera faces only", [](DemoProject& p) { p.cameraFaces = {}; }},
      {"everything", [](DemoProject& p) { p = testing::spokenProject(); }},
  };
  const JSONValue originalView = *ProjectView::make(original);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    DemoProject changed = original;
    change.apply(changed);
    const JSONValue changedView = *ProjectView::make(changed);
    // Both ways, so that a field comes back as well as goes away.
    EXPECT_EQ(*ProjectView::makeFrom(changed, original, originalView)->data(true), *changedView.data(true));
    EXPECT_EQ(*ProjectView::makeFrom(original, changed, changedView)->data(true), *originalView.data(true));
  }
}

}  // namespace
}  // namespace vx
