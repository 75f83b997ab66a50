#include "mcp/Project/ProjectActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/mcp/Project/AgentProjectFixture.h"

namespace vx::ProjectActionsTests {
namespace {

JSONValue parsed(std::string_view text) { return *JSONValue::parse(text); }

std::expected<std::string, MCPToolError> run(std::string_view action, std::string_view options,
                                             DemoProject& project) {
  return ProjectActions::run(action, parsed(options), project);
}

// Ten seconds with microphone levels in 0.05 s buckets, quiet from 2.5 s to 5.65 s.
DemoProject withQuietStretch() {
  DemoProject project = testing::spokenProject();
  std::vector<float> levels(200, 0.3f);
  for (std::size_t i = 50; i <= 112; ++i) levels[i] = 0.001f;
  project.metadata.micLevels = levels;
  return project;
}

TEST(ProjectActionsRun, SummariesOfTheEditingActions) {
  struct Row {
    std::string action;
    std::string options;
    std::string summary;
    double shortening;  // seconds the timeline loses
  };
  const std::vector<Row> table = {
      {"remove_fillers", "null", "Removed 0.4 s of filler words.", 0.4},
      {"tighten_pauses", "{}", "Tightened pauses: 1.6 s shorter.", 1.6},
      {"tighten_pauses", R"({"max_pause": 5})", "Tightened pauses: 0.0 s shorter.", 0},
      {"remove_silence", "[]", "Removed 2.9 s of silence.", 2.9},
      {"speed_up_typing", "{}", "Sped up 1 typing stretches.", 2.5 * 0.75},
      {"speed_up_typing", R"({"rate": 1})", "Sped up 0 typing stretches.", 0},
      {"speed_up_typing", R"({"rate": "fast"})", "Sped up 1 typing stretches.", 2.5 * 0.75},
      {"delete_words", R"({"from_word": 3, "to_word": 3})", "Deleted 1 words.",
       2.07},  // "is" with the pause after it
      {"delete_words", R"({"from_word": 0, "to_word": 8})", "Deleted 9 words.", 5.4},
  };
  testing::inEachLocale([&] {
    for (const Row& row : table) {
      SCOPED_TRACE(row.action + " " + row.options);
      DemoProject project = withQuietStretch();
      const auto summary = run(row.action, row.options, project);
      ASSERT_TRUE(summary) << summary.error().message;
      EXPECT_EQ(*summary, row.summary);
      EXPECT_NEAR(10 - project.duration(), row.shortening, 0.1);
    }
  });
}

TEST(ProjectActionsRun, RemoveSilenceFindsPausesInRecordingTimeAndCutsThemWhereTheyPlay) {
  // The first two seconds are cut away, so the quiet stretch (2.5–5.65 s of the recording) plays
  // from 0.5 s of the timeline; loud material at 6–7 s of the recording must survive.
  DemoProject project = withQuietStretch();
  ASSERT_TRUE(ProjectActions::apply(*ProjectActions::timelineOp(parsed(R"({"op":"cut","start":0,"end":2})")),
                                    project));
  const auto summary = run("remove_silence", "{}", project);
  ASSERT_TRUE(summary) << summary.error().message;
  EXPECT_EQ(*summary, "Removed 2.9 s of silence.");
  EXPECT_FALSE(project.timeline.timelineTime(4.0));
  for (double loud : {2.2, 6.0, 7.0, 9.5}) EXPECT_TRUE(project.timeline.timelineTime(loud)) << loud;
}

TEST(ProjectActionsRun, RemoveSilenceWithoutMicrophoneLevelsRemovesNothing) {
  DemoProject project = withQuietStretch();
  project.metadata.micLevels = {};
  const DemoProject before = project;
  const auto summary = run("remove_silence", "{}", project);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().code, MCPErrorCode::invalidArguments);
  EXPECT_EQ(
      summary.error().message,
      "This recording has no microphone levels, so its silences can't be told apart. Nothing was removed.");
  EXPECT_EQ(project, before);
}

TEST(ProjectActionsRun, CaptionsFromTheTranscript) {
  DemoProject project = testing::spokenProject();
  auto summary = run("captions_from_transcript", "{}", project);
  ASSERT_TRUE(summary) << summary.error().message;
  // The long pause after "is" ends the first line; the filler is left out.
  EXPECT_EQ(*summary, "2 caption lines.");
  ASSERT_EQ(project.captions.cues.size(), 2u);
  EXPECT_EQ(project.captions.cues[0].text, "Hello this is");
  EXPECT_TRUE(project.captions.isEnabled);

  // A fractional limit counts as none given.
  DemoProject fractional = testing::spokenProject();
  ASSERT_TRUE(run("captions_from_transcript", R"({"max_characters": 42.5})", fractional));
  ASSERT_EQ(fractional.captions.cues.size(), 2u);
  EXPECT_EQ(fractional.captions.cues[1].text, project.captions.cues[1].text);

  DemoProject narrow = testing::spokenProject();
  ASSERT_TRUE(run("captions_from_transcript", R"({"max_characters": 8})", narrow));
  EXPECT_GT(narrow.captions.cues.size(), 2u);
}

TEST(ProjectActionsRun, FailuresLeaveTheDocumentAsItWas) {
  DemoProject untranscribed = testing::spokenProject();
  untranscribed.transcript.reset();
  DemoProject wordless = testing::spokenProject();
  wordless.transcript->words = {};
  struct Row {
    DemoProject project;
    std::string action;
    std::string options;
    std::string message;
  };
  const std::string noTranscript = "This project has no transcript yet. Run the transcribe action first.";
  const std::vector<Row> table = {
      {testing::spokenProject(), "transcribe", "{}", R"(Unknown action "transcribe".)"},
      {testing::spokenProject(), "Auto_Polish", "{}", R"(Unknown action "Auto_Polish".)"},
      {untranscribed, "tighten_pauses", "{}", noTranscript},
      {untranscribed, "captions_from_transcript", "{}", noTranscript},
      {wordless, "remove_fillers", "{}", noTranscript},
      {wordless, "delete_words", R"({"from_word": 0, "to_word": 0})", noTranscript},
      {testing::spokenProject(), "delete_words", R"({"from_word": 5, "to_word": 2})",
       "from_word and to_word must be indices 0…8, from ≤ to."},
      {testing::spokenProject(), "delete_words", R"({"from_word": 0, "to_word": 9})",
       "from_word and to_word must be indices 0…8, from ≤ to."},
      {testing::spokenProject(), "delete_words", R"({"from_word": -1, "to_word": 2})",
       "from_word and to_word must be indices 0…8, from ≤ to."},
      {testing::spokenProject(), "delete_words", R"({"from_word": 0.5, "to_word": 2})",
       "from_word and to_word must be indices 0…8, from ≤ to."},
      {testing::spokenProject(), "delete_words", R"({"to_word": 2})",
       "from_word and to_word must be indices 0…8, from ≤ to."},
  };
  testing::inEachLocale([&] {
    for (const Row& row : table) {
      SCOPED_TRACE(row.action + " " + row.options);
      DemoProject project = row.project;
      const auto summary = run(row.action, row.options, project);
      ASSERT_FALSE(summary);
      EXPECT_EQ(summary.error().code, MCPErrorCode::invalidArguments);
      EXPECT_EQ(summary.error().message, row.message);
      EXPECT_EQ(project, row.project);
    }
  });
}

TEST(ProjectActionsRun, RefusesToLeaveLessThanATenthOfASecond) {
  DemoProject project = testing::projectWith(testing::continuousClips({1}));
  project.transcript = Transcript({TranscriptWord(UUID::random(), "Hello", 0, 1, 1)}, {}, "en_US", {}, {});
  const DemoProject before = project;
  const auto summary = run("delete_words", R"({"from_word": 0, "to_word": 0})", project);
  ASSERT_FALSE(summary);
  EXPECT_EQ(summary.error().message,
            "That would leave less than 0.1 s of video. Keep a longer part of the timeline.");
  EXPECT_EQ(project, before);
}

TEST(ProjectActionsPure, NamesTheSevenActions) {
  EXPECT_TRUE(ProjectActions::isPure("auto_polish"));
  EXPECT_TRUE(ProjectActions::isPure("speed_up_typing"));
  EXPECT_FALSE(ProjectActions::isPure("transcribe"));
  EXPECT_FALSE(ProjectActions::isPure("generate_voiceover"));
  EXPECT_EQ(ProjectActions::pureActions.size(), 7u);
}

}  // namespace
}  // namespace vx::ProjectActionsTests
