#include "mcp/BridgeCaller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>

#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/Socket/ScriptedApp.h"
#include "mcp/Socket/SocketTestSupport.h"
#include "mcp/ToolResult.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedApp;
using testing::TempFolder;

JSONValue unreachable(std::string_view message) {
  return ToolResult::failure(MCPToolError(MCPErrorCode::appUnreachable, std::string(message)));
}

JSONValue notAToolResult() {
  return ToolResult::failure(
      MCPToolError(MCPErrorCode::failed, std::string(BridgeCaller::notAToolResultMessage)));
}

struct Recorded {
  JSONValue result;
  std::vector<std::pair<double, std::string>> progress;
};

// A launch the system took, not watched; one it refused.
std::optional<std::unique_ptr<StartedApp>> started() { return std::unique_ptr<StartedApp>(); }
std::optional<std::unique_ptr<StartedApp>> noStart() { return std::nullopt; }

Recorded callOnce(BridgeCaller& caller) {
  Recorded recorded;
  recorded.result = caller.call("get_project", JSONValue::object({{"path", "a/b"}}), "Cursor",
                                [&](double fraction, std::string_view message) {
                                  recorded.progress.emplace_back(fraction, std::string(message));
                                },
                                {});
  return recorded;
}

TEST(BridgeCallerTest, WithTheAppListeningSendsOneRequestAndRelaysProgressThenTheResult) {
  TempFolder folder;
  const std::string socket = folder / "mcp.sock";
  ScriptedApp app(socket, {R"({"id":1,"message":"Rendering","progress":0.25})"
                           "\n"
                           R"({"id":1,"message":"Encoding","progress":0.5})"
                           "\n"
                           R"({"id":1,"result":{"done":true}})"
                           "\n"});
  int launches = 0;
  BridgeCaller caller(
      socket,
      [&] {
        ++launches;
        return started();
      },
      1s);

  const Recorded recorded = callOnce(caller);

  EXPECT_EQ(launches, 0);
  EXPECT_EQ(recorded.result, JSONValue::object({{"done", true}}));
  const std::vector<std::pair<double, std::string>> expected{{0.25, "Rendering"}, {0.5, "Encoding"}};
  EXPECT_EQ(recorded.progress, expected);
  // Exactly one line, the request with id 1, and the connection closed after it.
  const std::string received = app.received();
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.find('\n'), received.size() - 1);
  EXPECT_EQ(BridgeRequest::fromLine(std::string_view(received).substr(0, received.size() - 1)),
            (BridgeRequest{1, "Cursor", "get_project", JSONValue::object({{"path", "a/b"}})}));
}

TEST(BridgeCallerTest, RepliesEndTheCallAsTheyShould) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    JSONValue expected;
  };
  const std::vector<Case> cases = {
      {"a result with another id is accepted",
       {"{\"id\":5,\"result\":{\"a\":1}}\n"},
       JSONValue::object({{"a", 1}})},
      // Clients would drop anything but an object and wait for their time-out.
      {"a null result", {"{\"id\":1,\"result\":null}\n"}, notAToolResult()},
      {"a number", {"{\"id\":1,\"result\":5}\n"}, notAToolResult()},
      {"a string", {"{\"id\":1,\"result\":\"done\"}\n"}, notAToolResult()},
      {"an array", {"{\"id\":1,\"result\":[1]}\n"}, notAToolResult()},
      {"closed after progress",
       {"{\"id\":1,\"progress\":0.1}\n"},
       unreachable(BridgeCaller::closedMidCallMessage)},
      {"closed without a word", {}, unreachable(BridgeCaller::closedMidCallMessage)},
      {"a result line without its line feed",
       {"{\"id\":1,\"result\":1}"},
       unreachable(BridgeCaller::closedMidCallMessage)},
      {"no id", {"{}\n"}, unreachable("Bridge reply without id.")},
      // The client would refuse the whole message and close for good.
      {"a result beyond what clients read",
       {"{\"id\":1,\"result\":{\"text\":\"" + std::string(9 << 20, 'x') + "\"}}\n"},
       ToolResult::failure(MCPToolError(
           MCPErrorCode::failed,
           "Vexmara's answer was 9.0 MB, more than the 8.0 MB an agent's client reads at once."))},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    ScriptedApp app(folder / "mcp.sock", c.replies);
    BridgeCaller caller(
        folder / "mcp.sock", [] { return started(); }, 1s);
    EXPECT_EQ(callOnce(caller).result, c.expected) << c.name;
  }
}

// A result's buffer, once handed back, carries the next call's replies: a progress line and a
// result read into memory touched before rather than into fresh memory.
TEST(BridgeCallerTest, ARecycledResultCarriesTheNextCallsReplies) {
  TempFolder folder;
  const std::string socket = folder / "mcp.sock";
  BridgeCaller caller(
      socket, [] { return started(); }, 1s);
  const auto callText = [&](std::vector<std::string> replies) {
    ScriptedApp app(socket, std::move(replies));
    return caller.callText("render_frame", JSONValue::object({}), "Cursor", [](double, std::string_view) {},
                           {});
  };
  // Several reads long.
  const std::string frame = R"({"data":")" + std::string(300000, 'x') + R"("})";
  auto first = callText({R"({"id":1,"result":)" + frame + "}\n"});
  EXPECT_EQ(first.json(), frame);
  const char* storage = first.text.data();
  caller.recycle(std::move(first));

  const auto second = callText({R"({"id":1,"message":"Rendering","progress":0.5})"
                                "\n"
                                R"({"id":1,"result":{"done":true}})"
                                "\n"});
  EXPECT_EQ(second.json(), R"({"done":true})");
  EXPECT_EQ(second.text.data(), storage);
}

TEST(BridgeCallerTest, AReplyThatIsNotJSONFailsWithTheReadersMessage) {
  TempFolder folder;
  ScriptedApp app(folder / "mcp.sock", {"not json\n"});
  BridgeCaller caller(
      folder / "mcp.sock", [] { return started(); }, 1s);
  const JSONValue result = callOnce(caller).result;
  const auto error = BridgeReply::fromLine("not json");
  ASSERT_FALSE(error.has_value());
  EXPECT_EQ(result, unreachable(error.error().message));
}

TEST(BridgeCallerTest, LaunchesOnceAndGoesOnWhenTheAppStartsListening) {
  TempFolder folder;
  const std::string socket = folder / "mcp.sock";
  std::optional<ScriptedApp> app;
  std::jthread starting;
  int launches = 0;
  BridgeCaller caller(
      socket,
      [&] {
        ++launches;
        // The application comes up a few retries later.
        starting = std::jthread([&] {
          std::this_thread::sleep_for(600ms);
          app.emplace(socket, std::vector<std::string>{"{\"id\":1,\"result\":{\"up\":true}}\n"});
        });
        return started();
      },
      10s);
  EXPECT_EQ(callOnce(caller).result, JSONValue::object({{"up", true}}));
  EXPECT_EQ(launches, 1);
  starting.join();
}

TEST(BridgeCallerTest, GivesUpWhenTheAppNeverListens) {
  for (const auto timeout : {std::chrono::duration<double>(0.6), std::chrono::duration<double>(0)}) {
    TempFolder folder;
    int launches = 0;
    BridgeCaller caller(
        folder / "mcp.sock",
        [&] {
          ++launches;
          return started();
        },
        timeout);
    EXPECT_EQ(callOnce(caller).result, unreachable(BridgeCaller::unreachableMessage)) << timeout.count();
    EXPECT_EQ(launches, 1);
  }
}

TEST(BridgeCallerTest, ASocketPathTooLongForTheAddressIsUnreachable) {
  const std::string socket = "/tmp/" + std::string(120, 'x');
  BridgeCaller caller(
      socket, [] { return started(); }, 0.3s);
  EXPECT_EQ(callOnce(caller).result, unreachable(BridgeCaller::unreachableMessage));
}

TEST(BridgeCallerTest, AnApplicationThatCannotBeStartedFailsAtOnce) {
  TempFolder folder;
  int launches = 0;
  BridgeCaller caller(
      folder / "mcp.sock",
      [&] {
        ++launches;
        return noStart();
      },
      60s);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(callOnce(caller).result, unreachable(BridgeCaller::unreachableMessage));
  EXPECT_EQ(launches, 1);
  // No retries at all: far less than one retry interval's worth of the minute allowed.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
}

// A started application that ends as it started is not waited for: its reason is the answer. One
// that ended having handed its launch to a copy already starting is waited for as before.
TEST(BridgeCallerTest, AnApplicationThatEndsAsItStartsIsNotWaitedFor) {
  struct Ended : StartedApp {
    std::optional<std::string> reason;
    int* looks;
    std::optional<std::string> failure() override {
      ++*looks;
      return reason;
    }
  };
  for (const std::optional<std::string>& reason :
       {std::optional<std::string>("Vexmara ended as it started: cannot open display :9"),
        std::optional<std::string>()}) {
    TempFolder folder;
    int looks = 0;
    BridgeCaller caller(
        folder / "mcp.sock",
        [&]() -> std::optional<std::unique_ptr<StartedApp>> {
          auto app = std::make_unique<Ended>();
          app->reason = reason;
          app->looks = &looks;
          return std::unique_ptr<StartedApp>(std::move(app));
        },
        reason ? 60s : 1s);
    const auto began = std::chrono::steady_clock::now();
    const Recorded recorded = callOnce(caller);
    if (reason) {
      EXPECT_EQ(recorded.result, unreachable(*reason));
      EXPECT_EQ(looks, 1);
      EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
    } else {
      EXPECT_EQ(recorded.result, unreachable(BridgeCaller::unreachableMessage));
      EXPECT_GT(looks, 1);
    }
  }
}

TEST(BridgeCallerTest, CancellingWhileWaitingForTheAppEndsTheCall) {
  TempFolder folder;
  std::stop_source cancel;
  BridgeCaller caller(
      folder / "mcp.sock",
      [&] {
        cancel.request_stop();
        return started();
      },
      60s);
  const JSONValue result = caller.call(
      "status", JSONValue(), "Cursor", [](double, std::string_view) {}, cancel.get_token());
  EXPECT_EQ(*result["isError"], JSONValue(true));
}

}  // namespace
}  // namespace vx
