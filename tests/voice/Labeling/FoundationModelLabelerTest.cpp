#include "voice/Labeling/FoundationModelLabeler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/llm/LanguageModel.h"

namespace vx {
namespace {

// A model whose sessions answer from a script, recording each prompt and its instructions.
class ScriptedModel final : public LanguageModel {
 public:
  struct Record {
    std::string instructions;
    std::string prompt;
    std::string schema;
    bool greedy = false;
  };
  // Answers by request number; "block" waits until the request is given up.
  std::vector<std::string> answers;
  LanguageModelAvailability state = LanguageModelAvailability::available;

  LanguageModelAvailability availability() const override { return state; }
  std::unique_ptr<LanguageModelSession> makeSession(const std::string& instructions) override {
    return std::make_unique<Session>(*this, instructions);
  }
  std::vector<Record> records() {
    std::lock_guard lock(mutex);
    return records_;
  }

  std::mutex mutex;
  std::vector<Record> records_;

 private:
  class Session final : public LanguageModelSession {
   public:
    Session(ScriptedModel& model, std::string instructions) : model_(model), instructions_(std::move(instructions)) {}
    std::expected<std::string, LanguageModelError> respond(const std::string& prompt, const std::string& schema,
                                                           const GenerationOptions& options, std::stop_token stop) override {
      std::string answer;
      {
        std::lock_guard lock(model_.mutex);
        const std::size_t n = model_.records_.size();
        model_.records_.push_back({instructions_, prompt, schema, options.greedy});
        answer = n < model_.answers.size() ? model_.answers[n] : R"({"beats":[]})";
      }
      if (answer == "block") {
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::unexpected(LanguageModelError("stopped"));
      }
      if (answer == "error") return std::unexpected(LanguageModelError("the model failed"));
      return answer;
    }

   private:
    ScriptedModel& model_;
    std::string instructions_;
  };
};

Beat beat(double start, std::string text = {}, int clicks = 0, int keys = 0) {
  Beat b;
  b.range = TimeRange{start, 1};
  b.text = std::move(text);
  b.clicks = clicks;
  b.keys = keys;
  return b;
}

TEST(FoundationModelLabeler, BeatLinesDescribeEachBeat) {
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "w" + std::to_string(i) + (i == 3 ? "   " : " ");
  std::string forty;
  for (int i = 1; i <= 40; ++i) forty += (i > 1 ? " w" : "w") + std::to_string(i);
  struct Case {
    Beat beat;
    std::size_t number;
    double duration;
    std::string line;
  };
  const Case cases[] = {
      {beat(12.9, "Hello  there", 2, 5), 3, 95.4, "3. at 12s of 95s, 2 clicks, 5 keys: \u201CHello there\u201D"},
      {beat(0, ""), 1, 10, "1. at 0s of 10s, 0 clicks, 0 keys: (nothing said)"},
      {beat(0, "   "), 1, 10, "1. at 0s of 10s, 0 clicks, 0 keys: (nothing said)"},
      {beat(1, sixty), 25, 100, "25. at 1s of 100s, 0 clicks, 0 keys: \u201C" + forty + "\u201D"},
  };
  for (const Case& c : cases) EXPECT_EQ(FoundationModelLabeler::beatLine(c.beat, c.number, c.duration), c.line);
}

TEST(FoundationModelLabeler, TwentyFiveBeatsTakeTwoFreshSessions) {
  ScriptedModel model;
  model.answers = {R"({"beats":[{"number":1,"role":"hook"},{"number":24,"role":"demo"}]})",
                   R"({"beats":[{"number":25,"role":"cta"}]})"};
  std::vector<Beat> beats;
  for (int i = 0; i < 25; ++i) beats.push_back(beat(i * 2.5, "line"));
  FoundationModelLabeler labeler(model);
  auto labels = labeler.labels(beats, 62.5, {});
  ASSERT_TRUE(labels);
  EXPECT_EQ(*labels, (std::vector<BeatLabel>{{0, ShotIntent::hook}, {57.5, ShotIntent::demo}, {60, ShotIntent::cta}}));

  const auto records = model.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].instructions, FoundationModelLabeler::instructions());
  EXPECT_TRUE(records[0].greedy);
  EXPECT_TRUE(records[0].prompt.starts_with("Label these beats:\n1. at 0s of 62s, "));
  EXPECT_FALSE(records[0].prompt.ends_with("\n"));
  EXPECT_EQ(std::count(records[0].prompt.begin(), records[0].prompt.end(), '\n'), 24);
  EXPECT_EQ(records[1].prompt, "Label these beats:\n25. at 60s of 62s, 0 clicks, 0 keys: \u201Cline\u201D");
  const auto schema = nlohmann::json::parse(records[0].schema);
  EXPECT_EQ(schema["properties"]["beats"]["description"], "One entry per numbered beat, in order.");
  EXPECT_EQ(schema["properties"]["beats"]["items"]["properties"]["role"]["enum"],
            nlohmann::json({"hook", "explain", "demo", "cta"}));
}

TEST(FoundationModelLabeler, AnswersOutsideTheChunkOrWithUnknownRolesAreSkipped) {
  const std::vector<Beat> chunk = {beat(0), beat(5), beat(9)};
  FoundationModelLabeler::Labels answer{{{0, "hook"},
                                         {4, "demo"},
                                         {1, "typing"},
                                         {2, "Demo"},
                                         {2, "idle"},
                                         {2, "explain"},
                                         {3, "banter"},
                                         {3, "cta"}}};
  EXPECT_EQ(FoundationModelLabeler::mapAnswer(answer, chunk, 0),
            (std::vector<BeatLabel>{{0, ShotIntent::typing}, {5, ShotIntent::idle}, {5, ShotIntent::explain}, {9, ShotIntent::cta}}));
  // The same chunk as the second one: numbers 25…27.
  FoundationModelLabeler::Labels later{{{25, "hook"}, {3, "cta"}}};
  EXPECT_EQ(FoundationModelLabeler::mapAnswer(later, chunk, 24), (std::vector<BeatLabel>{{0, ShotIntent::hook}}));
}

TEST(FoundationModelLabeler, GeneratedContentKeepsOnlyWellFormedEntries) {
  auto labels = FoundationModelLabeler::Labels::fromGeneratedContent(
      R"({"beats":[{"number":1,"role":"hook"},{"number":"2","role":"demo"},{"number":2.5,"role":"demo"},{"role":"cta"},7]})");
  ASSERT_TRUE(labels);
  EXPECT_EQ(labels->beats, (std::vector<FoundationModelLabeler::Label>{{1, "hook"}}));
  EXPECT_FALSE(FoundationModelLabeler::Labels::fromGeneratedContent("not json"));
  EXPECT_FALSE(FoundationModelLabeler::Labels::fromGeneratedContent(R"({"beats":3})"));
}

TEST(FoundationModelLabeler, FailuresOfAnyChunkFailTheWholeCall) {
  std::vector<Beat> beats;
  for (int i = 0; i < 30; ++i) beats.push_back(beat(i));
  // A failing chunk gets all the time it wants, so that a busy machine cannot turn its failure
  // into a time-out; a blocked chunk times out whenever the first chunk answers.
  struct Case {
    std::string second;
    BeatLabelingError error;
    std::chrono::milliseconds timeout;
  };
  for (const Case& c : {Case{"error", BeatLabelingError::failed, std::chrono::hours(1)},
                        Case{"block", BeatLabelingError::timedOut, std::chrono::milliseconds(50)}}) {
    ScriptedModel model;
    model.answers = {R"({"beats":[{"number":1,"role":"hook"}]})", c.second};
    FoundationModelLabeler labeler(model, c.timeout);
    auto labels = labeler.labels(beats, 30, {});
    ASSERT_FALSE(labels);
    EXPECT_EQ(labels.error(), c.error);
  }
}

TEST(FoundationModelLabeler, ACancelledCallerStopsWaiting) {
  ScriptedModel model;
  model.answers = {"block"};
  FoundationModelLabeler labeler(model, std::chrono::hours(1));
  std::stop_source stop;
  std::jthread canceller([&] {
    while (model.records().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.request_stop();
  });
  const std::vector<Beat> beats = {beat(0)};
  auto labels = labeler.labels(beats, 5, stop.get_token());
  ASSERT_FALSE(labels);
  EXPECT_EQ(labels.error(), BeatLabelingError::cancelled);
}

TEST(FoundationModelLabeler, NoBeatsAskNothing) {
  ScriptedModel model;
  FoundationModelLabeler labeler(model);
  auto labels = labeler.labels({}, 10, {});
  ASSERT_TRUE(labels);
  EXPECT_TRUE(labels->empty());
  EXPECT_TRUE(model.records().empty());
}

TEST(OnDeviceBeatLabeler, TheSystemModelIsUnavailableAndMakesNoLabeller) {
  auto system = makeSystemLanguageModel();
  EXPECT_EQ(OnDeviceBeatLabeler::unavailableReason(*system), "the on-device model isn't available");
  EXPECT_EQ(OnDeviceBeatLabeler::make(*system), nullptr);

  ScriptedModel model;
  EXPECT_EQ(OnDeviceBeatLabeler::unavailableReason(model), std::nullopt);
  EXPECT_NE(OnDeviceBeatLabeler::make(model), nullptr);
  model.state = LanguageModelAvailability::modelNotReady;
  EXPECT_EQ(OnDeviceBeatLabeler::unavailableReason(model), "the on-device model is still downloading");
  EXPECT_EQ(OnDeviceBeatLabeler::make(model), nullptr);
}

}  // namespace
}  // namespace vx
