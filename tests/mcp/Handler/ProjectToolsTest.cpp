// Opening, showing and changing projects through the handler.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Privacy/RedactionTrack.h"
#include "mcp/Project/ProjectView.h"
#include "mcp/ToolResult.h"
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

// The reply is kept between calls: after every way the document can change, get_project still
// gives, byte for byte, the reply made afresh from the document as it now is.
TEST_F(ProjectToolsTest, GetShowsTheDocumentAsItIsNowAfterEveryChange) {
  const std::string other = backend->addProject("Other", 3);
  const auto fresh = [&] {
    return *ToolResult::ok(*ProjectView::make(stored()),
                           fmt::format("{}, {:.1f} s", stored().name, stored().timeline.duration()))
                .data();
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"shown first", [] {}},
      {"shown again", [] {}},
      {"renamed in the editor", [&] { backend->projects[id].name = "Renamed"; }},
      {"a zoom added in the editor", [&] { backend->projects[id].zoomEvents.emplace_back(); }},
      {"edit_project", [&] { callWith("edit_project", R"(, "patch": {"cursor": {"size": 2}})"); }},
      {"a refused edit_project", [&] { callWith("edit_project", R"(, "patch": {"foo": 1})"); }},
      {"edit_timeline", [&] { callWith("edit_timeline", R"(, "op": "trim", "start": 0, "end": 10)"); }},
      {"another project shown", [&] { call("get_project", R"({"project_id": ")" + other + R"("})"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(*callWith("get_project", "").data(), fresh());
  }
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

// Every custom word and pattern is matched on every line a scan reads: an agent hears of the
// bounds instead of a scan leaving its entries out.
TEST_F(ProjectToolsTest, CustomWordsAndPatternsBeyondTheirBoundsAreRefused) {
  const auto settingsPatch = [&](std::vector<std::string> words, std::vector<std::string> patterns) {
    const auto list = [](const std::vector<std::string>& texts) {
      return JSONValue(JSONValue::Array(texts.begin(), texts.end()));
    };
    const JSONValue arguments = JSONValue::object(
        {{"project_id", id},
         {"patch", JSONValue::object(
                       {{"redactionSettings", JSONValue::object({{"customWords", list(words)},
                                                                 {"customPatterns", list(patterns)}})}})}});
    return *arguments.data();
  };
  const std::size_t wordLength = RedactionSettings::kMostCustomWordCharacters;
  const std::size_t patternLength = RedactionSettings::kMostCustomPatternCharacters;
  const std::string word(wordLength, 'w');
  const std::string pattern(patternLength, 'p');
  expectFailures({
      {"edit_project",
       settingsPatch(std::vector<std::string>(RedactionSettings::kMostCustomWords + 1, "w"), {}),
       {"invalid_patch", "redactionSettings.customWords may hold at most 100 words."}},
      {"edit_project",
       settingsPatch({}, std::vector<std::string>(1000, "INV-\\d+")),
       {"invalid_patch", "redactionSettings.customPatterns may hold at most 50 patterns."}},
      {"edit_project",
       settingsPatch({word + "w"}, {}),
       {"invalid_patch", "redactionSettings.customWords.0 is longer than 200 characters."}},
      {"edit_project",
       settingsPatch({}, {"a", "b", pattern + "p"}),
       {"invalid_patch", "redactionSettings.customPatterns.2 is longer than 500 characters."}},
  });
  EXPECT_TRUE(stored().redactionSettings.customPatterns.empty());

  // At the bounds everything is taken; characters, not bytes, are counted.
  std::string accented;
  for (std::size_t i = 0; i < wordLength; ++i) accented += "\u00E9";
  std::vector<std::string> words(RedactionSettings::kMostCustomWords, word);
  words[0] = accented;
  const std::vector<std::string> patterns(RedactionSettings::kMostCustomPatterns, pattern);
  EXPECT_EQ(failureOfCall("edit_project", settingsPatch(words, patterns)), Failure{});
  EXPECT_EQ(stored().redactionSettings.customWords, words);
  EXPECT_EQ(stored().redactionSettings.customPatterns, patterns);
}

// No reply may be larger than an agent's client reads at once: a project too large to show is
// named with its size and the parts that take most of it, a patch may not make it so, and one
// that makes such a project smaller is taken without showing it.
TEST_F(ProjectToolsTest, AProjectTooLargeToShowSaysWhatToLeaveOut) {
  // About 4.8 MB of captions and 1 MB of redactions, as a received project may hold them: too large
  // to show with or without the redactions.
  std::vector<CaptionCue> cues;
  for (int i = 0; i < 240; ++i) {
    cues.emplace_back(UUID::random(), i * 0.04, 0.04, std::string(20'000, 'c'), std::vector<CaptionWord>{});
  }
  backend->projects[id].captions.cues = cues;
  RedactionTrack track;
  track.end = 12.5;
  track.label = std::string(1 << 20, 'r');
  backend->projects[id].redactions = {track};

  const Failure shown = failureOf(callWith("get_project", ""));
  EXPECT_EQ(shown.code, "failed");
  EXPECT_TRUE(
      shown.message.starts_with("The project can't be shown: with the project in it the reply would be "))
      << shown;
  EXPECT_NE(
      shown.message.find(", more than the 8.0 MB one reply can carry; most of the project is captions ("),
      std::string::npos)
      << shown;
  EXPECT_NE(shown.message.find(" MB), redactions (1.0 MB) and "), std::string::npos) << shown;
  EXPECT_TRUE(shown.message.ends_with(
      ". Leave some of that out with edit_project (a key set to null goes back to its default)."))
      << shown;

  // Growing it further is refused; nothing changes.
  const DemoProject before = stored();
  const Failure grown =
      failureOf(callWith("edit_project", R"(, "patch": {"name": ")" + std::string(4000, 'n') + R"("})"));
  EXPECT_EQ(grown.code, "invalid_patch");
  EXPECT_TRUE(grown.message.starts_with("This patch would make the project too large to show: ")) << grown;
  EXPECT_TRUE(grown.message.ends_with(". Send less, or leave some of it out.")) << grown;
  EXPECT_EQ(stored(), before);

  // Timeline edits, and patches that make it smaller, are done and say the project is left out.
  const JSONValue trimmed = callWith("edit_timeline", R"(, "op": "trim", "start": 0, "end": 10)");
  EXPECT_EQ(failureOf(trimmed), Failure{});
  EXPECT_EQ(dataOf(trimmed), JSONValue::object({{"duration", 10}}));
  EXPECT_TRUE(
      summaryOf(trimmed).starts_with("Timeline edited. Now 10.00 s. The project is left out of this reply: "))
      << summaryOf(trimmed);
  const JSONValue smaller = callWith("edit_project", R"(, "patch": {"redactions": []})");
  EXPECT_EQ(failureOf(smaller), Failure{});
  EXPECT_EQ(dataOf(smaller), JSONValue::object({{"changed", JSONValue::array({"redactions"})}}));
  EXPECT_TRUE(summaryOf(smaller).starts_with("Changed redactions. The project is left out of this reply: "))
      << summaryOf(smaller);
  EXPECT_TRUE(stored().redactions.empty());

  // Once small enough it is shown again.
  EXPECT_EQ(failureOf(callWith("edit_project", R"(, "patch": {"captions": null})")), Failure{});
  EXPECT_EQ(failureOf(callWith("get_project", "")), Failure{});
}

// A project whose indented text alone would take the reply past the bound is shown with compact
// text, and the whole reply, as an agent's client reads it, stays within the bound.
TEST_F(ProjectToolsTest, AProjectTooLargeOnlyWhenIndentedIsShownCompact) {
  std::vector<RedactionKeyframe> keyframes;
  for (int i = 0; i < 55'000; ++i) keyframes.push_back({i * 1e-4, NormalizedRect{0.25, 0.25, 0.5, 0.5}});
  RedactionTrack track;
  track.end = 12.5;
  track.keyframes = std::move(keyframes);
  backend->projects[id].redactions = {track};

  for (const char* tool : {"get_project", "edit_project"}) {
    const JSONValue shown = callWith(tool, std::string_view(tool) == "get_project" ? "" : R"(, "patch": {})");
    ASSERT_EQ(failureOf(shown), Failure{}) << tool;
    const std::string& text = *(*shown["content"]->asArray())[0]["text"]->asString();
    const std::string json = text.substr(text.find("\n\n") + 2);
    EXPECT_EQ(json, *dataOf(shown).data(false)) << tool;
    // With indented text, the text and the data alone would be past the bound.
    EXPECT_GT(dataOf(shown).data(true)->size() + dataOf(shown).data(false)->size(), ToolResult::kMostBytes)
        << tool;
    EXPECT_LE(shown.data(false)->size(), ToolResult::kMostBytes) << tool;
  }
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
