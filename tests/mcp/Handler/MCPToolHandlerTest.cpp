// The gates in their order, the two turnstiles and the single export.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "tests/mcp/Handler/HandlerTestSupport.h"

namespace vx::testing {
namespace {

using namespace std::chrono_literals;

class MCPToolHandlerTest : public HandlerTest {
 protected:
  std::future<JSONValue> callAsync(std::string tool, std::string arguments = "{}",
                                   std::string client = "Agent") {
    return std::async(std::launch::async,
                      [=, this] { return handler->call(tool, args(arguments), client, peer, nullptr); });
  }
  // Waits (really) until `count` project calls queue behind the one running.
  void waitForQueued(std::size_t count) {
    while (handler->projectCallsWaiting() < count) std::this_thread::sleep_for(1ms);
  }
};

TEST_F(MCPToolHandlerTest, UnknownToolsFailFirstWithoutTouchingTheBackend) {
  backend->enabled = false;
  EXPECT_EQ(failureOfCall("status2"), (Failure{"invalid_arguments", "Unknown tool \"status2\"."}));
  EXPECT_EQ(failureOfCall("Status"), (Failure{"invalid_arguments", "Unknown tool \"Status\"."}));
  EXPECT_TRUE(backend->log().empty());
}

TEST_F(MCPToolHandlerTest, StatusSkipsReadinessAccessConsentAndTheTurnstile) {
  backend->enabled = false;
  backend->allowed.clear();
  backend->block("open");
  const std::string id = backend->addProject("Demo", 10);
  auto running = callAsync("get_project", "{\"project_id\": \"" + id + "\"}");
  backend->enabled = false;
  const JSONValue status = call("status", "{}", "Stranger");
  EXPECT_EQ(summaryOf(status), "Vexmara status");
  EXPECT_EQ(dataOf(status), JSONValue::object({{"version", "test"}, {"recorder", "idle"}}));
  backend->release("open");
  running.get();
}

TEST_F(MCPToolHandlerTest, GatesRunInOrderAndNameTheClient) {
  backend->enabled = false;
  EXPECT_EQ(failureOfCall("list_projects"),
            (Failure{"mcp_disabled", "MCP is switched off in Vexmara → Settings → MCP."}));
  EXPECT_EQ(backend->log(), (std::vector<std::string>{"waitUntilReady", "isEnabled"}));

  backend->enabled = true;
  EXPECT_EQ(failureOfCall("ui_click", "{}", "Cursor"),
            (Failure{"consent_denied",
                     "Cursor isn't allowed to control Vexmara. Allow it in Vexmara → Settings → MCP."}));
  backend->allowed.insert("Cursor");
  EXPECT_EQ(failureOfCall("ui_click", "{}", "Cursor"),
            (Failure{"consent_denied",
                     "Cursor isn't allowed to click and type in other apps. Allow it in "
                     "Vexmara → Settings → MCP."}));
  // Without UI consent every other tool still runs, and asks nothing about clicking.
  EXPECT_EQ(failureOfCall("list_projects", "{}", "Cursor"), Failure{});
  const auto log = backend->log();
  EXPECT_EQ(std::ranges::count(log, "uiConsent"), 1);
}

// A list too large for the client says how to ask for less in the tool's own terms: list_projects
// takes a limit, and no max_width.
TEST_F(MCPToolHandlerTest, AListTooLargeForTheClientNamesTheArgumentThatShortensIt) {
  for (int i = 0; i < 20; ++i) backend->addProject(std::string(512 << 10, 'n'), 10);
  const Failure failure = failureOfCall("list_projects");
  EXPECT_EQ(failure.code, "failed");
  EXPECT_TRUE(failure.message.ends_with("Ask for fewer (a smaller limit).")) << failure.message;
  EXPECT_EQ(failure.message.find("max_width"), std::string::npos) << failure.message;
}

TEST_F(MCPToolHandlerTest, ConsentIsAskedWithTheDeclaredNameAndThePeerOnTheSocket) {
  call("list_projects");
  ASSERT_EQ(backend->seen().consents.size(), 1u);
  EXPECT_EQ(backend->seen().consents[0].first, "Agent");
  EXPECT_EQ(backend->seen().consents[0].second, peer);
}

TEST_F(MCPToolHandlerTest, ChangesCarryTheCallLabel) {
  backend->allowed.insert("Cursor");
  const std::string id = backend->addProject("Demo", 10);
  call("edit_project", "{\"project_id\": \"" + id + "\", \"patch\": {}}", "Cursor");
  call("run_action", "{\"project_id\": \"" + id + "\", \"action\": \"transcribe\"}", "Cursor");
  EXPECT_EQ(backend->seen().labels, (std::vector<std::string>{"Cursor: edit_project", "Cursor: run_action"}));
}

TEST_F(MCPToolHandlerTest, ProjectCallsRunOneAtATimeInArrivalOrderWhileUIAndStatusGoAhead) {
  const std::string id = backend->addProject("Demo", 10);
  const std::string get = "{\"project_id\": \"" + id + "\"}";
  backend->block("open");
  auto first = callAsync("open_project", get);
  backend->waitForStart("open");
  auto second = callAsync("list_projects", "{\"limit\": 2}");
  waitForQueued(1);
  auto third = callAsync("list_projects", "{\"limit\": 3}");
  waitForQueued(2);
  auto fourth = callAsync("list_projects", "{\"limit\": 4}");
  waitForQueued(3);

  // Neither the UI family nor status waits behind the project call.
  EXPECT_EQ(summaryOf(call("ui_open_app", "{\"app\": \"TextEdit\"}")), "TextEdit is in front.");
  EXPECT_EQ(summaryOf(call("status")), "Vexmara status");
  EXPECT_TRUE(backend->seen().projectLimits.empty());

  backend->release("open");
  first.get();
  second.get();
  third.get();
  fourth.get();
  EXPECT_EQ(backend->seen().projectLimits, (std::vector<std::int64_t>{2, 3, 4}));
  EXPECT_EQ(handler->projectCallsWaiting(), 0u);
}

TEST_F(MCPToolHandlerTest, AMalformedCallWaitsItsTurnBeforeFailing) {
  const std::string id = backend->addProject("Demo", 10);
  backend->block("open");
  auto running = callAsync("open_project", "{\"project_id\": \"" + id + "\"}");
  backend->waitForStart("open");
  auto malformed = callAsync("edit_project", "{\"patch\": []}");
  waitForQueued(1);
  EXPECT_EQ(malformed.wait_for(20ms), std::future_status::timeout);
  backend->release("open");
  EXPECT_EQ(failureOf(malformed.get()), (Failure{"invalid_arguments", "patch must be a JSON object."}));
  EXPECT_EQ(failureOf(running.get()), Failure{});
}

TEST_F(MCPToolHandlerTest, ASecondExportIsRefusedAtOnceUntilTheFirstHasFinished) {
  const std::string id = backend->addProject("Demo", 10);
  const std::string exportArgs = "{\"project_id\": \"" + id + "\", \"output_path\": \"/nowhere/x.mp4\"}";
  // The first export waits behind another project call: queued already counts as running.
  backend->block("read");
  auto blocker = callAsync("get_project", "{\"project_id\": \"" + id + "\"}");
  backend->waitForStart("read");
  auto first = callAsync("export", exportArgs);
  waitForQueued(1);
  EXPECT_EQ(failureOfCall("export", exportArgs),
            (Failure{"busy", "Another export is running. Wait for it to finish."}));
  backend->release("read");
  blocker.get();
  // The first one fails (outside the home folder); failure frees the flag just as success does.
  EXPECT_EQ(failureOf(first.get()).code, "invalid_arguments");
  EXPECT_EQ(failureOfCall("export", exportArgs).code, "invalid_arguments");
}

// An export, a take and a start in its countdown hold the project turn for as long as they last;
// an agent still looks at its projects and frames meanwhile, while changes wait.
TEST_F(MCPToolHandlerTest, ReadsAndFramesGoPastARunningExportOrTakeWhileChangesWaitForIt) {
  const std::string id = backend->addProject("Demo", 10);
  const std::string project = "{\"project_id\": \"" + id + "\"}";
  struct Long {
    std::string tool;
    std::string arguments;
    std::string blocked;
  };
  for (const Long& holder :
       {Long{"export", project, "export"},
        Long{"record_for", R"({"target": {"display": "display-1"}, "seconds": 1})", "startRecording"},
        Long{"start_recording", R"({"target": {"display": "display-1"}, "countdown": 3})",
             "startRecording"}}) {
    SCOPED_TRACE(holder.tool);
    const auto log = backend->log();
    const int before = static_cast<int>(std::count(log.begin(), log.end(), holder.blocked));
    backend->block(holder.blocked);
    auto running = callAsync(holder.tool, holder.arguments);
    backend->waitForStart(holder.blocked, before + 1);
    for (const auto& [tool, arguments] : std::vector<std::pair<std::string, std::string>>{
             {"list_projects", "{}"},
             {"get_project", project},
             {"list_export_presets", "{}"},
             {"render_frame", "{\"project_id\": \"" + id + "\", \"time\": 1}"}}) {
      EXPECT_EQ(failureOfCall(tool, arguments), Failure{}) << tool;
    }
    auto edit =
        callAsync("edit_project", "{\"project_id\": \"" + id + "\", \"patch\": {\"name\": \"Later\"}}");
    waitForQueued(1);
    EXPECT_EQ(edit.wait_for(20ms), std::future_status::timeout);
    backend->release(holder.blocked);
    EXPECT_EQ(failureOf(running.get()), Failure{});
    EXPECT_EQ(failureOf(edit.get()), Failure{});
  }
}

// A read that queued behind a short call goes past the export that took the turn after that call,
// rather than waiting for the whole movie; with no long call ahead, reads take their turn.
TEST_F(MCPToolHandlerTest, AReadQueuedBehindAShortCallGoesPastTheExportThatFollowsIt) {
  const std::string id = backend->addProject("Demo", 10);
  const std::string project = "{\"project_id\": \"" + id + "\"}";
  backend->block("open");
  auto opening = callAsync("open_project", project);
  backend->waitForStart("open");
  backend->block("export");
  auto exporting = callAsync("export", project);
  waitForQueued(1);
  auto read = callAsync("list_projects");
  waitForQueued(2);
  EXPECT_EQ(read.wait_for(20ms), std::future_status::timeout);
  backend->release("open");
  opening.get();
  backend->waitForStart("export");
  EXPECT_EQ(failureOf(read.get()), Failure{});
  backend->release("export");
  EXPECT_EQ(failureOf(exporting.get()), Failure{});
}

// A call held behind a long one tells its caller each whole second what it waits for, and leaves
// the queue, its change never made, once its caller has gone.
TEST_F(MCPToolHandlerTest, ACallWaitingBehindAnExportSaysWhyAndLeavesWhenItsCallerGoes) {
  // Reports how far it has come, then waits for the test.
  struct Reporting : FakeBackend {
    using FakeBackend::FakeBackend;
    Result<ExportOutcome> export_(const std::string& id, const ExportSettings& settings,
                                  const std::filesystem::path& to, const Placement& place,
                                  const Progress& progress, const Abandoned& abandoned) override {
      progress(0.42, "Exporting 42%");
      return FakeBackend::export_(id, settings, to, place, nullptr, abandoned);
    }
  };
  auto owned = std::make_unique<Reporting>(clock);
  Reporting& fake = *owned;
  MCPToolHandler own(std::move(owned), clock);
  const std::string id = fake.addProject("Demo", 10);
  fake.block("export");
  auto exporting = std::async(std::launch::async, [&] {
    return own.call("export", args("{\"project_id\": \"" + id + "\"}"), "Agent", peer, nullptr);
  });
  fake.waitForStart("export");

  struct Waiter {
    std::mutex mutex;
    std::vector<std::string> heard;
    std::atomic<bool> gone = false;
    bool heardOf(const std::string& message) {
      std::lock_guard lock(mutex);
      return std::ranges::find(heard, message) != heard.end();
    }
  };
  const auto edit = [&](Waiter& waiter, const std::string& name) {
    return std::async(std::launch::async, [&, name] {
      return own.call(
          "edit_project", args("{\"project_id\": \"" + id + "\", \"patch\": {\"name\": \"" + name + "\"}}"),
          "Agent", peer,
          [&](double, std::string_view message) {
            std::lock_guard lock(waiter.mutex);
            waiter.heard.emplace_back(message);
          },
          [&] { return waiter.gone.load(); });
    });
  };
  const auto waitUntilHeard = [](Waiter& waiter, const std::string& message) {
    for (int i = 0; i < 3000 && !waiter.heardOf(message); ++i) std::this_thread::sleep_for(10ms);
    return waiter.heardOf(message);
  };
  Waiter leaving, staying;
  auto left = edit(leaving, "Gone");
  while (own.projectCallsWaiting() < 1) std::this_thread::sleep_for(1ms);
  auto kept = edit(staying, "Kept");
  while (own.projectCallsWaiting() < 2) std::this_thread::sleep_for(1ms);

  // Nothing is said within the first second; then once for each whole second.
  clock.advanceSeconds(1);
  for (Waiter* waiter : {&leaving, &staying})
    EXPECT_TRUE(waitUntilHeard(*waiter, "Waiting for export to finish first (Exporting 42%); 1 s so far."));
  clock.advanceSeconds(1.5);
  EXPECT_TRUE(waitUntilHeard(staying, "Waiting for export to finish first (Exporting 42%); 2 s so far."));

  // The first caller hangs up while the export still runs: its call ends, the other moves up.
  leaving.gone = true;
  ASSERT_EQ(left.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(failureOf(left.get()).code, "failed");
  EXPECT_EQ(own.projectCallsWaiting(), 1u);
  EXPECT_EQ(kept.wait_for(20ms), std::future_status::timeout);

  fake.release("export");
  EXPECT_EQ(failureOf(exporting.get()), Failure{});
  EXPECT_EQ(failureOf(kept.get()), Failure{});
  EXPECT_EQ(fake.seen().labels, (std::vector<std::string>{"Agent: edit_project"}));
  EXPECT_EQ(fake.projects.at(id).name, "Kept");
  std::lock_guard lock(staying.mutex);
  EXPECT_EQ(staying.heard.size(), 2u) << "one report a whole second";
}

TEST_F(MCPToolHandlerTest, AThrowingBackendBecomesFailedAndReleasesTheTurnstile) {
  struct Throwing : FakeBackend {
    using FakeBackend::FakeBackend;
    std::vector<ProjectRef> listProjects(std::int64_t) override { throw std::runtime_error("disk on fire"); }
  };
  auto owned = std::make_unique<Throwing>(clock);
  MCPToolHandler throwing(std::move(owned), clock);
  const JSONValue result = throwing.call("list_projects", JSONValue::Object{}, "Agent", peer, nullptr);
  EXPECT_EQ(failureOf(result), (Failure{"failed", "disk on fire"}));
  EXPECT_EQ(failureOf(throwing.call("list_sources", JSONValue::Object{}, "Agent", peer, nullptr)), Failure{});
}

}  // namespace
}  // namespace vx::testing
