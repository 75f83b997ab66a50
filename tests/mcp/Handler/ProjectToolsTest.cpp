// Opening, showing and changing projects through the handler.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "mcp/Project/ProjectView.h"
#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

class ProjectToolsTest : public HandlerTest {
 protected:
  void SetUp() override { id = backend->addProject("Demo", 12.5); }
  JSONValue callWith(const std::string& tool, std::string_view more) {
    return call(tool, fmt::format(R"({{"project_id": "{}"{}}})", id, more));
  }
  const DemoProject& stored() { return backend->projects[id]; }

  std::string id;
};

TEST_F(ProjectToolsTest, OpenAndGetShowTheDocument) {
  const JSONValue opened = callWith("open_project", "");
  EXPECT_EQ(dataOf(opened), JSONValue::object({{"project_id", id}, {"name", "Demo"}}));
  EXPECT_EQ(summaryOf(opened), "Opened Demo in the editor.");
  const JSONValue shown = callWith("get_project", "");
  EXPECT_EQ(summaryOf(shown), "Demo, 12.5 s");
  EXPECT_EQ(dataOf(shown), *ProjectView::make(stored()));
}

TEST_F(ProjectToolsTest, EditProjectPatchesAndNamesTheKeys) {
  const JSONValue result =
      callWith("edit_project", R"(, "patch": {"name": "Launch", "cursor": {"size": 2}})");
  EXPECT_EQ(summaryOf(result), "Changed cursor, name.");
  EXPECT_EQ(*dataOf(result)["changed"], JSONValue::array({"cursor", "name"}));
  EXPECT_EQ(stored().name, "Launch");
  EXPECT_EQ(*dataOf(result)["project"], *ProjectView::make(stored()));

  EXPECT_EQ(summaryOf(callWith("edit_project", R"(, "patch": {})")), "Changed .");
}

TEST_F(ProjectToolsTest, AFailedPatchLeavesTheDocumentAsItWas) {
  const DemoProject before = stored();
  EXPECT_EQ(failureOf(callWith("edit_project", R"(, "patch": {"foo": 1, "name": "x"})")).code,
            "invalid_patch");
  EXPECT_EQ(stored(), before);
}

// The clock holds about 1678–2262: a later date is refused, not saved as 1830.
TEST_F(ProjectToolsTest, APatchedDateBeyondTheClockIsRefused) {
  const DemoProject before = stored();
  const Failure failure = failureOf(
      callWith("edit_project", R"(, "patch": {"transcript": {"createdAt": "3000-01-01T00:00:00Z"}})"));
  EXPECT_EQ(failure.code, "invalid_patch");
  EXPECT_NE(failure.message.find("Unrecognised date '3000-01-01T00:00:00Z'"), std::string::npos) << failure;
  EXPECT_EQ(stored(), before);
}

// Oversized calls are refused before they wait for the project tools' turn.
TEST_F(ProjectToolsTest, PatchesNamesAndTextsBeyondTheirLimitsAreRefused) {
  const std::string huge(5 << 20, 'x');
  const std::string longName(4097, 'n');
  std::string manyKeys = "[";
  for (int i = 0; i < 200000; ++i) manyKeys += "\"tab\",";
  manyKeys += "\"tab\"]";
  expectFailures({
      {"edit_project",
       fmt::format(R"({{"project_id": "{}", "patch": {{"name": "{}"}}}})", id, huge),
       {"invalid_patch", "The patch is larger than 4 MB. Send the changes in smaller patches."}},
      {"edit_project",
       fmt::format(R"({{"project_id": "{}", "patch": {{"name": "{}"}}}})", id, longName),
       {"invalid_patch", "name is longer than 4096 characters."}},
      {"ui_keys",
       fmt::format(R"({{"text": "{}"}})", longName),
       {"invalid_arguments", "text is longer than 4096 characters."}},
      {"run_action",
       fmt::format(R"({{"project_id": "{}", "action": "generate_voiceover", "options": {{"voice": "{}"}}}})",
                   id, longName),
       {"invalid_arguments", "options is longer than 4096 characters."}},
      {"ui_keys",
       fmt::format(R"({{"keys": {}}})", manyKeys),
       {"invalid_arguments", "The arguments are larger than 1 MB."}},
  });
  EXPECT_TRUE(backend->seen().actions.empty());
  EXPECT_TRUE(backend->seen().asyncActions.empty());
  EXPECT_EQ(stored().name, "Demo");
  // At the limit itself the name is taken; characters, not bytes, are counted.
  std::string accents;
  for (int i = 0; i < 4096; ++i) accents += "é";
  EXPECT_EQ(failureOf(callWith("edit_project", R"(, "patch": {"name": ")" + accents + R"("})")), Failure{});
  EXPECT_EQ(stored().name, accents);
}

TEST_F(ProjectToolsTest, EditTimelineChangesTheTimelineOrNothing) {
  EXPECT_EQ(summaryOf(callWith("edit_timeline", R"(, "op": "trim", "start": 2, "end": 5)")),
            "Timeline edited. Now 3.00 s.");
  EXPECT_DOUBLE_EQ(stored().timeline.duration(), 3);
  const DemoProject before = stored();
  EXPECT_EQ(failureOf(callWith("edit_timeline", R"(, "op": "mute", "track": "music", "muted": true)")),
            (Failure{"not_found", "This project has no music track."}));
  EXPECT_EQ(stored(), before);
}

TEST_F(ProjectToolsTest, RunActionGoesToTheDocumentOrToTheBackend) {
  const JSONValue pure = callWith("run_action", R"(, "action": "speed_up_typing", "options": {"rate": 1})");
  EXPECT_EQ(dataOf(pure),
            JSONValue::object({{"action", "speed_up_typing"}, {"result", "Sped up 0 typing stretches."}}));
  EXPECT_EQ(summaryOf(pure), "Sped up 0 typing stretches.");
  EXPECT_EQ(backend->log().back(), "edit");

  const JSONValue slow = callWith("run_action", R"(, "action": "transcribe")");
  EXPECT_EQ(summaryOf(slow), "Ran transcribe.");
  const auto asyncActions = backend->seen().asyncActions;
  ASSERT_EQ(asyncActions.size(), 1u);
  EXPECT_EQ(asyncActions[0], std::make_tuple(std::string("transcribe"), JSONValue(JSONValue::Object{}), id));

  callWith("run_action", R"(, "action": "generate_voiceover", "options": [1])");
  EXPECT_EQ(std::get<1>(backend->seen().asyncActions.back()), JSONValue::array({1}));
}

TEST_F(ProjectToolsTest, ActionOptionsAtTheEndsOfTheirRangesAreTaken) {
  EXPECT_EQ(failureOf(callWith("run_action", R"(, "action": "speed_up_typing", "options": {"rate": 16})")),
            Failure{});
  // A fractional count is no count, so the action's default applies and there is no range to check.
  EXPECT_EQ(
      failureOf(callWith("run_action",
                         R"(, "action": "captions_from_transcript", "options": {"max_characters": 4.5})")),
      (Failure{"invalid_arguments", "This project has no transcript yet. Run the transcribe action first."}));
  EXPECT_EQ(
      failureOf(callWith("run_action",
                         R"(, "action": "captions_from_transcript", "options": {"max_characters": 10})"))
          .message,
      "This project has no transcript yet. Run the transcribe action first.");
}

}  // namespace
}  // namespace vx::testing
