// The recorder's tools on the fake recorder's virtual time.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

class RecorderToolsTest : public HandlerTest {};

constexpr std::string_view kDisplay = R"("target": {"display": "display-1"})";

std::string recordFor(std::string_view seconds, std::string_view more = "") {
  return fmt::format(R"({{"seconds": {}, {}{}}})", seconds, kDisplay, more);
}

TEST_F(RecorderToolsTest, RequestsCarryTheTargetAspectFlagsAndCountdown) {
  struct Case {
    std::string arguments;
    RecordRequest expected;
  };
  const std::vector<Case> cases = {
      {R"({"target": {"display": "display-1"}})",
       {RecordRequest::Display{"display-1"}, AspectLock::free, std::nullopt, std::nullopt, std::nullopt, 3}},
      {R"({"target": {"window": 7}, "countdown": 2.5, "aspect": 5})",
       {RecordRequest::Window{""}, AspectLock::free, std::nullopt, std::nullopt, std::nullopt, 3}},
      {R"({"target": {"app": "org.example", "extra": 1}, "countdown": "5", "microphone": false})",
       {RecordRequest::App{"org.example"}, AspectLock::free, false, std::nullopt, std::nullopt, 3}},
      {R"({"target": {"area": {"display": "d", "x": -10.5, "y": 0, "width": 32, "height": 40.25}},
           "aspect": "16:9", "system_audio": true, "camera": "yes", "countdown": 10})",
       {RecordRequest::Area{"d", -10.5, 0, 32, 40.25}, AspectLock::widescreen, std::nullopt, true,
        std::nullopt, 10}},
      {R"({"target": {"display": "display-1"}, "aspect": "widescreen", "countdown": 0})",
       {RecordRequest::Display{"display-1"}, AspectLock::widescreen, std::nullopt, std::nullopt, std::nullopt,
        0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(summaryOf(call("start_recording", c.arguments)), "Recording. Call stop_recording to finish.");
    call("cancel_recording");
  }
  const auto requests = backend->seen().requests;
  ASSERT_EQ(requests.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(requests[i], cases[i].expected) << cases[i].arguments;
}

TEST_F(RecorderToolsTest, StartPauseResumeStopAndCancel) {
  EXPECT_EQ(dataOf(call("start_recording", R"({"target": {"display": "display-1"}})")),
            JSONValue::object({{"state", "recording"}}));
  clock.advanceSeconds(4);
  EXPECT_EQ(summaryOf(call("pause_recording")), "Paused.");
  clock.advanceSeconds(100);
  EXPECT_EQ(summaryOf(call("resume_recording")), "Recording.");
  clock.advanceSeconds(2.25);
  const JSONValue stopped = call("stop_recording");
  EXPECT_EQ(summaryOf(stopped), "Saved Recording 1 (6.2 s). Auto Polish has run.");
  EXPECT_EQ(*dataOf(stopped)["duration"], JSONValue(6.25));

  call("start_recording", R"({"target": {"display": "display-1"}, "countdown": 0})");
  EXPECT_EQ(summaryOf(call("cancel_recording")), "Recording thrown away.");
  EXPECT_EQ(failureOfCall("cancel_recording").code, "not_recording");
}

TEST_F(RecorderToolsTest, BackendFailuresPassOnUnchanged) {
  backend->startError = MCPToolError(MCPErrorCode::permissionMissing, "Screen recording is not allowed.");
  EXPECT_EQ(failureOfCall("record_for", recordFor("5")),
            (Failure{"permission_missing", "Screen recording is not allowed."}));
  backend->sourcesError = "Can't list windows: the display is gone.";
  EXPECT_EQ(failureOfCall("list_sources"), (Failure{"failed", "Can't list windows: the display is gone."}));
}

TEST_F(RecorderToolsTest, RecordForReportsEachWholeSecondOnceThenStops) {
  const JSONValue result = call("record_for", recordFor("3.5", R"(, "countdown": 2)"));
  EXPECT_EQ(summaryOf(result), "Saved Recording 1 (3.5 s). Auto Polish has run.");
  const std::vector<std::pair<double, std::string>> expected = {
      {1 / 3.5, "Recording 1 of 3 s"}, {2 / 3.5, "Recording 2 of 3 s"}, {3 / 3.5, "Recording 3 of 3 s"}};
  EXPECT_EQ(progress, expected);
  // The countdown, then the seconds, polled every 50 ms.
  EXPECT_DOUBLE_EQ(clock.secondsSinceStart(), 5.5);
  EXPECT_EQ(backend->log().back(), "stopRecording");
}

TEST_F(RecorderToolsTest, RecordForOfOneSecondReportsNoProgress) {
  EXPECT_EQ(failureOfCall("record_for", recordFor("1")), Failure{});
  EXPECT_TRUE(progress.empty());
}

TEST_F(RecorderToolsTest, RecordForStoppedByTheUserGivesTheProjectThatStopBuilt) {
  backend->userAction = FakeBackend::UserAction{FakeBackend::UserAction::Kind::stop, 5};
  const JSONValue result = call("record_for", recordFor("30", R"(, "countdown": 0)"));
  EXPECT_EQ(failureOf(result), Failure{});
  EXPECT_EQ(summaryOf(result), "Saved Recording 1 (5.0 s). Auto Polish has run.");
  EXPECT_DOUBLE_EQ(clock.secondsSinceStart(), 5);
  EXPECT_EQ(backend->log().back(), "projectOfRecording");
  EXPECT_EQ(progress.back().second, "Recording 4 of 30 s");
}

TEST_F(RecorderToolsTest, RecordForStoppedByTheUserJustAsItsTimeIsUpGivesThatProject) {
  // The user's stop comes after the last look at the phase and before the tool's own stop.
  backend->userAction = FakeBackend::UserAction{FakeBackend::UserAction::Kind::stopAsToolStops, 0};
  const JSONValue result = call("record_for", recordFor("5", R"(, "countdown": 0)"));
  EXPECT_EQ(failureOf(result), Failure{});
  EXPECT_EQ(summaryOf(result), "Saved Recording 1 (5.0 s). Auto Polish has run.");
  EXPECT_EQ(backend->log().back(), "projectOfRecording");
}

TEST_F(RecorderToolsTest, RecordForThrownAwayByTheUserSaysSo) {
  backend->userAction = FakeBackend::UserAction{FakeBackend::UserAction::Kind::cancel, 2};
  EXPECT_EQ(failureOfCall("record_for", recordFor("30")),
            (Failure{"not_recording", "The recording was thrown away."}));
}

TEST_F(RecorderToolsTest, RecordForPausedByTheUserStopsAtTheDeadline) {
  backend->userAction = FakeBackend::UserAction{FakeBackend::UserAction::Kind::pause, 2};
  const JSONValue result = call("record_for", recordFor("10", R"(, "countdown": 0)"));
  EXPECT_EQ(summaryOf(result), "Saved Recording 1 (2.0 s). Auto Polish has run.");
  // Ten seconds asked for, and a minute's grace.
  EXPECT_NEAR(clock.secondsSinceStart(), 70, 0.05);
  EXPECT_EQ(backend->log().back(), "stopRecording");
}

TEST_F(RecorderToolsTest, ListProjectsClampsItsLimit) {
  backend->addProject("A", 1);
  for (std::string_view limit :
       {"", R"("limit": 0)", R"("limit": 1000)", R"("limit": 7.5)", R"("limit": 1)"}) {
    call("list_projects", fmt::format("{{{}}}", limit));
  }
  EXPECT_EQ(backend->seen().projectLimits, (std::vector<std::int64_t>{20, 1, 200, 20, 1}));
  const JSONValue result = call("list_projects");
  EXPECT_EQ(summaryOf(result), "1 project");
  const JSONValue& ref = (*dataOf(result)["projects"]->asArray())[0];
  EXPECT_EQ(ref.asObject()->size(), 5u);
  EXPECT_EQ(*ref["name"], JSONValue("A"));
  EXPECT_EQ(*ref["duration"], JSONValue(1));
}

// The application quits while the take records: what was recorded stays for the next start's
// recovery, and the agent hears so beside the reason.
TEST_F(RecorderToolsTest, ATakeTheApplicationQuitsUnderSaysItIsOfferedForRecovery) {
  struct Quitting : FakeBackend {
    using FakeBackend::FakeBackend;
    RecorderPhase phase() const override {
      if (FakeBackend::phase() == RecorderPhase::recording) throw std::runtime_error("Vexmara is quitting.");
      return FakeBackend::phase();
    }
  };
  auto owned = std::make_unique<Quitting>(clock);
  MCPToolHandler own(std::move(owned), clock);
  const JSONValue result =
      own.call("record_for", args(recordFor("5", R"(, "countdown": 0)")), "Agent", peer, nullptr);
  EXPECT_EQ(
      failureOf(result),
      (Failure{"failed",
               "Vexmara is quitting. The take so far is kept: Vexmara offers it for recovery the next time "
               "it opens."}));
}

}  // namespace
}  // namespace vx::testing
