#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "mcp/MCPSession.h"
#include "mcp/MCPToolCatalog.h"
#include "mcp/ToolResult.h"

namespace vx::MCPSessionTests {
namespace {

struct RecordedCall {
  std::string tool;
  JSONValue arguments;
  std::string client;
};

// Records each call and answers through `behaviour` (by default an ok result naming the tool).
class FakeToolCaller : public MCPToolCaller {
 public:
  std::function<JSONValue(const RecordedCall&, const Progress&)> behaviour = [](const RecordedCall& call,
                                                                                const Progress&) {
    return ToolResult::ok(JSONValue::object({{"tool", call.tool}}), "Done.");
  };

  JSONValue call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                 const Progress& progress, std::stop_token cancelled) override {
    RecordedCall call{tool, arguments, client};
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    {
      std::lock_guard lock(mutex_);
      cancelled_ = cancelled;
    }
    return behaviour(call, progress);
  }

  // The cancellation of the call that started last.
  std::stop_token cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }

  std::vector<RecordedCall> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  std::stop_token cancelled_;
};

// The session's outgoing messages, in the order they were sent.
class Outbox {
 public:
  void add(std::span<const std::string_view> pieces) {
    std::string message;
    for (const std::string_view piece : pieces) message += piece;
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
  }

  // Waits until `count` messages have been sent (or a generous time has passed).
  std::vector<std::string> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    return messages_;
  }

  std::vector<std::string> all() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> messages_;
};

JSONValue parsed(std::string_view text) {
  auto value = JSONValue::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : JSONValue();
}

class MCPSessionTest : public ::testing::Test {
 protected:
  // The messages one synchronous line produced.
  std::vector<std::string> answer(std::string_view line) {
    const std::size_t before = outbox.all().size();
    session.receive(line);
    const auto all = outbox.all();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  // Sends a tools/call and waits for its result, which is returned parsed.
  JSONValue callTool(std::string_view line) {
    const std::size_t before = outbox.all().size();
    session.receive(line);
    const auto messages = outbox.waitFor(before + 1);
    EXPECT_GT(messages.size(), before);
    return messages.size() > before ? parsed(messages.back()) : JSONValue();
  }

  FakeToolCaller caller;
  Outbox outbox;
  MCPSession session{"1.2.3", caller,
                     [this](std::span<const std::string_view> pieces) { outbox.add(pieces); }};
};

TEST_F(MCPSessionTest, AnythingButAJSONObjectIsAParseErrorWithNullId) {
  for (std::string_view line : {"[1,2]", " ", "not json", "{\"id\":1", "\"ping\"", "null", "{\"id\":1}x"}) {
    EXPECT_EQ(answer(line),
              std::vector<std::string>{"{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},"
                                       "\"id\":null,\"jsonrpc\":\"2.0\"}"})
        << line;
  }
  // The session carries on after malformed input.
  EXPECT_EQ(answer("{\"id\":1,\"method\":\"ping\"}").size(), 1u);
}

TEST_F(MCPSessionTest, NotificationsAndRequestsWithoutAnIdGetNoAnswer) {
  for (std::string_view line : {
           "{\"jsonrpc\":\"2.0\",\"method\":\"ping\"}",
           "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"notifications/initialized\"}",
           "{\"method\":\"notifications/cancelled\",\"params\":{\"requestId\":1}}",
           "{\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}",
           "{\"method\":\"initialize\",\"params\":{\"clientInfo\":{\"name\":\"Ignored\"}}}",
       }) {
    EXPECT_TRUE(answer(line).empty()) << line;
  }
  EXPECT_TRUE(caller.calls().empty());
  EXPECT_EQ(session.clientName(), "MCP client");
}

TEST_F(MCPSessionTest, RepliesEchoTheRequestIdUnchanged) {
  const struct {
    std::string_view line;
    std::string_view reply;
  } cases[] = {
      {"{\"jsonrpc\":\"1.0\",\"id\":\"a\",\"method\":\"ping\"}",
       "{\"id\":\"a\",\"jsonrpc\":\"2.0\",\"result\":{}}"},
      {"{\"id\":1.0,\"method\":\"ping\"}", "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}"},
      {"{\"id\":2.5,\"method\":\"ping\"}", "{\"id\":2.5,\"jsonrpc\":\"2.0\",\"result\":{}}"},
      {"{\"id\":null,\"method\":\"ping\"}", "{\"id\":null,\"jsonrpc\":\"2.0\",\"result\":{}}"},
      {"{\"method\":\"ping\",\"id\":{\"b\":[1],\"a\":\"x/y\"}}",
       "{\"id\":{\"a\":\"x/y\",\"b\":[1]},\"jsonrpc\":\"2.0\",\"result\":{}}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer(c.line), std::vector<std::string>{std::string(c.reply)}) << c.line;
}

TEST_F(MCPSessionTest, InitializeAnswersWithTheServerConstants) {
  const auto reply = answer(
      "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"initialize\",\"params\":{\"protocolVersion\":\"1999-01-"
      "01\","
      "\"capabilities\":{\"x\":1},\"clientInfo\":{\"name\":\"Cursor\",\"version\":\"9\"}}}");
  EXPECT_EQ(
      reply,
      std::vector<std::string>{
          "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{\"capabilities\":{\"tools\":{\"listChanged\":false}},"
          "\"instructions\":\"Vexmara records real software on this computer and turns it into a "
          "polished demo. Typical flow: list_sources → record_for → get_project → edit_project / "
          "run_action → render_frame to check → export.\",\"protocolVersion\":\"2025-06-18\","
          "\"serverInfo\":{\"name\":\"vexmara\",\"version\":\"1.2.3\"}}}"});
}

TEST_F(MCPSessionTest, CallsCarryTheNameOfTheLastInitializeThatGaveOne) {
  const auto initialize = [&](std::string_view params) {
    answer("{\"id\":0,\"method\":\"initialize\"" + std::string(params) + "}");
  };
  const auto callStatus = [&] {
    callTool("{\"id\":9,\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}");
  };

  callStatus();  // before any handshake
  initialize(",\"params\":{\"clientInfo\":{\"name\":\"Cursor\"}}");
  callStatus();
  initialize(",\"params\":{\"clientInfo\":{\"name\":\"\"}}");
  initialize(",\"params\":{\"clientInfo\":{\"name\":5}}");
  initialize(",\"params\":{\"clientInfo\":\"Claude\"}");
  initialize("");
  callStatus();
  initialize(",\"params\":{\"clientInfo\":{\"name\":\"Claude Code\"}}");
  callStatus();

  std::vector<std::string> clients;
  for (const auto& call : caller.calls()) clients.push_back(call.client);
  EXPECT_EQ(clients, (std::vector<std::string>{"MCP client", "Cursor", "Cursor", "Claude Code"}));
}

TEST_F(MCPSessionTest, ToolsListAnswersTheWholeCatalog) {
  const auto reply = answer("{\"id\":\"l\",\"method\":\"tools/list\"}");
  ASSERT_EQ(reply.size(), 1u);
  const JSONValue message = parsed(reply[0]);
  EXPECT_EQ(*message["result"], MCPToolCatalog::listJSON());
  EXPECT_EQ((*message["result"])["tools"]->asArray()->size(), 23u);
  EXPECT_EQ(reply[0].find("\\/"), std::string::npos);
}

TEST_F(MCPSessionTest, MethodsNotServedHereAreNotFound) {
  const struct {
    std::string_view line;
    std::string_view message;
  } cases[] = {
      {"{\"id\":2,\"method\":\"resources/list\"}", "Method not found: resources/list"},
      {"{\"id\":2,\"method\":\"Ping\"}", "Method not found: Ping"},
      {"{\"id\":2}", "Method not found: "},
      {"{\"id\":2,\"method\":5}", "Method not found: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer(c.line),
              std::vector<std::string>{"{\"error\":{\"code\":-32601,\"message\":\"" + std::string(c.message) +
                                       "\"},\"id\":2,\"jsonrpc\":\"2.0\"}"})
        << c.line;
  }
}

TEST_F(MCPSessionTest, ToolCallsWithoutAStringNameAreInvalidParams) {
  for (std::string_view params : {"", ",\"params\":5", ",\"params\":{}", ",\"params\":{\"name\":5}",
                                  ",\"params\":{\"name\":null,\"arguments\":{}}"}) {
    EXPECT_EQ(
        answer("{\"id\":3,\"method\":\"tools/call\"" + std::string(params) + "}"),
        std::vector<std::string>{
            "{\"error\":{\"code\":-32602,\"message\":\"tools/call needs params.name\"},\"id\":3,\"jsonrpc\":"
            "\"2.0\"}"})
        << params;
  }
  EXPECT_TRUE(caller.calls().empty());
}

TEST_F(MCPSessionTest, ToolCallsPassTheirArgumentsAndSendTheResultUnchanged) {
  const struct {
    std::string_view params;
    std::string_view tool;
    JSONValue arguments;
  } cases[] = {
      {"{\"name\":\"status\"}", "status", JSONValue(JSONValue::Object{})},
      {"{\"name\":\"export\",\"arguments\":{\"output_path\":\"/tmp/a.mp4\"}}", "export",
       JSONValue::object({{"output_path", "/tmp/a.mp4"}})},
      {"{\"name\":\"ui_keys\",\"arguments\":[1,\"two\"]}", "ui_keys", JSONValue::array({1, "two"})},
      {"{\"name\":\"ui_keys\",\"arguments\":null}", "ui_keys", JSONValue()},
  };
  const JSONValue result = ToolResult::ok(JSONValue::object({{"path", "/tmp/a.mp4"}}), "Exported.");
  caller.behaviour = [&](const RecordedCall&, const MCPToolCaller::Progress&) { return result; };
  for (const auto& c : cases) {
    const JSONValue reply =
        callTool("{\"id\":4,\"method\":\"tools/call\",\"params\":" + std::string(c.params) + "}");
    EXPECT_EQ(reply, JSONValue::object({{"id", 4}, {"jsonrpc", "2.0"}, {"result", result}})) << c.params;
    EXPECT_EQ(caller.calls().back().tool, c.tool);
    EXPECT_EQ(caller.calls().back().arguments, c.arguments) << c.params;
  }
}

// The answer's bytes: a result written by the session equals the writer's text of the whole
// message, and a relayed result's text is placed as it came.
TEST_F(MCPSessionTest, ResultsAreSentAsTheWritersTextOrAsRelayedText) {
  const JSONValue result = ToolResult::ok(JSONValue::object({{"path", "/tmp/\u00e9 \"a\".mp4"}}), "Done.");
  caller.behaviour = [&](const RecordedCall&, const MCPToolCaller::Progress&) { return result; };
  session.receive(R"({"id":"k/1","method":"tools/call","params":{"name":"status"}})");
  const auto written = outbox.waitFor(1);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], JSONValue::object({{"jsonrpc", "2.0"}, {"id", "k/1"}, {"result", result}}).data());

  // The relayed text comes back to the caller once it is sent, not before: its buffer serves the
  // caller's next read.
  struct RelayingCaller : FakeToolCaller {
    ResultText callText(const std::string&, const JSONValue&, const std::string&, const Progress&,
                        std::stop_token) override {
      return {"xx{ \"isError\" : false }yy", 2, 21};
    }
    void recycle(ResultText sent) override {
      std::lock_guard lock(mutex);
      recycled.push_back(std::move(sent.text));
    }
    std::mutex mutex;
    std::vector<std::string> recycled;
  } relaying;
  Outbox relayedOutbox;
  std::size_t recycledBeforeSending = 1;
  {
    MCPSession relayingSession("1", relaying, [&](std::span<const std::string_view> pieces) {
      {
        std::lock_guard lock(relaying.mutex);
        recycledBeforeSending = relaying.recycled.size();
      }
      relayedOutbox.add(pieces);
    });
    relayingSession.receive(R"({"id":7,"method":"tools/call","params":{"name":"status"}})");
    const auto relayed = relayedOutbox.waitFor(1);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0], R"({"id":7,"jsonrpc":"2.0","result":{ "isError" : false }})");
  }  // the session waits for its call
  EXPECT_EQ(recycledBeforeSending, 0u);
  EXPECT_EQ(relaying.recycled, std::vector<std::string>{"xx{ \"isError\" : false }yy"});
}

TEST_F(MCPSessionTest, ProgressBecomesNotificationsOnlyWithAToken) {
  caller.behaviour = [](const RecordedCall&, const MCPToolCaller::Progress& progress) {
    progress(0.5, "Rendering");
    progress(std::numeric_limits<double>::quiet_NaN(), "dropped: cannot be written");
    return ToolResult::ok(JSONValue(true), "Done.");
  };
  const struct {
    std::string_view meta;
    std::vector<std::string> notifications;
  } cases[] = {
      {",\"_meta\":{\"progressToken\":\"t\"}",
       {"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\",\"params\":{\"message\":\"Rendering\","
        "\"progress\":0.5,\"progressToken\":\"t\",\"total\":1}}"}},
      {",\"_meta\":{\"progressToken\":7.0}",
       {"{\"jsonrpc\":\"2.0\",\"method\":\"notifications/progress\",\"params\":{\"message\":\"Rendering\","
        "\"progress\":0.5,\"progressToken\":7,\"total\":1}}"}},
      {"", {}},
      {",\"_meta\":{}", {}},
      {",\"_meta\":\"t\"", {}},
  };
  for (const auto& c : cases) {
    const std::size_t before = outbox.all().size();
    session.receive("{\"id\":5,\"method\":\"tools/call\",\"params\":{\"name\":\"render_frame\"" +
                    std::string(c.meta) + "}}");
    const auto all = outbox.waitFor(before + c.notifications.size() + 1);
    ASSERT_EQ(all.size(), before + c.notifications.size() + 1) << c.meta;
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end() - 1);
    EXPECT_EQ(sent, c.notifications) << c.meta;
    EXPECT_EQ(*parsed(all.back())["id"], JSONValue(5));
  }
}

// A call that waits for its turn reports 0 each second, then its own progress from 0; the agent's
// client is owed a value above the last for the token every time, and every message still comes.
TEST_F(MCPSessionTest, ProgressForOneTokenAlwaysRisesAndKeepsEveryMessage) {
  caller.behaviour = [](const RecordedCall&, const MCPToolCaller::Progress& progress) {
    progress(0, "Waiting 1");
    progress(0, "Waiting 2");
    progress(std::numeric_limits<double>::infinity(), "dropped: cannot be written");
    progress(0, "Started");
    progress(0.5, "Half");
    progress(0.5, "Half again");
    progress(0.25, "Back");
    progress(1, "Done");
    return ToolResult::ok(JSONValue(true), "Done.");
  };
  for (const int id : {5, 6}) {  // a second call's token starts afresh
    const std::size_t before = outbox.all().size();
    session.receive("{\"id\":" + std::to_string(id) +
                    ",\"method\":\"tools/call\",\"params\":{\"name\":\"render_frame\","
                    "\"_meta\":{\"progressToken\":\"t\"}}}");
    const auto all = outbox.waitFor(before + 8);
    ASSERT_EQ(all.size(), before + 8);
    std::vector<std::string> messages;
    std::vector<double> values;
    for (std::size_t i = before; i + 1 < all.size(); ++i) {
      const JSONValue notification = parsed(all[i]);
      const JSONValue& params = *notification["params"];
      messages.push_back(*params["message"]->asString());
      values.push_back(params["progress"]->asDouble().value_or(-1));
    }
    EXPECT_EQ(messages, (std::vector<std::string>{"Waiting 1", "Waiting 2", "Started", "Half", "Half again",
                                                  "Back", "Done"}));
    EXPECT_EQ(values.front(), 0);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]) << messages[i];
    EXPECT_EQ(values[3], 0.5);
    EXPECT_EQ(values.back(), 1);
  }
}

TEST_F(MCPSessionTest, AResultThatCannotBeWrittenReachesTheAgentAsAFailure) {
  caller.behaviour = [](const RecordedCall&, const MCPToolCaller::Progress&) {
    return ToolResult::ok(JSONValue::object({{"duration", std::numeric_limits<double>::infinity()}}),
                          "Done.");
  };
  const JSONValue reply =
      callTool("{\"id\":6,\"method\":\"tools/call\",\"params\":{\"name\":\"get_project\"}}");
  EXPECT_EQ(*reply["id"], JSONValue(6));
  const JSONValue& result = *reply["result"];
  EXPECT_EQ(*result["isError"], JSONValue(true));
  EXPECT_EQ(*(*result["structuredContent"])["code"], JSONValue("failed"));
  EXPECT_EQ(
      *(*result["structuredContent"])["message"],
      JSONValue("The tool's result couldn't be written as JSON. The value holds a number that isn't finite "
                "(NaN or infinity), which JSON can't carry."));
}

TEST_F(MCPSessionTest, CallsRunConcurrentlyAndAnswerInTheOrderTheyFinish) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  caller.behaviour = [released](const RecordedCall& call, const MCPToolCaller::Progress&) {
    if (call.tool == "get_project") released.wait();
    return ToolResult::ok(JSONValue::object({{"tool", call.tool}}), "Done.");
  };

  answer("{\"id\":0,\"method\":\"initialize\",\"params\":{\"clientInfo\":{\"name\":\"First\"}}}");
  session.receive("{\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"get_project\"}}");  // at once
  answer("{\"id\":0,\"method\":\"initialize\",\"params\":{\"clientInfo\":{\"name\":\"Second\"}}}");
  EXPECT_EQ(answer("{\"id\":\"p\",\"method\":\"ping\"}").size(), 1u);
  session.receive("{\"id\":2,\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}");
  auto sent = outbox.waitFor(4);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(*parsed(sent[3])["id"], JSONValue(2));

  release.set_value();
  sent = outbox.waitFor(5);
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(*parsed(sent[4])["id"], JSONValue(1));

  // A running call keeps the client name it started with (the calls' threads may reach the caller
  // in either order).
  const auto calls = caller.calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const RecordedCall& call : calls)
    EXPECT_EQ(call.client, call.tool == "get_project" ? "First" : "Second");
}

// Changes sent without waiting reach the application one at a time in the order sent, each once the
// one before has been answered, however their threads are scheduled; one waiting says what for,
// and a read goes beside them.
TEST_F(MCPSessionTest, ChangesGoOnInTheOrderSentWhileAReadGoesBesideThem) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running = 0, most = 0;
  caller.behaviour = [&](const RecordedCall& call, const MCPToolCaller::Progress& progress) {
    if (call.tool == "edit_project") {
      most = std::max(most.load(), ++running);
      const std::string name = *(*(*call.arguments["patch"])["name"]).asString();
      if (name == "n0") {
        progress(0.5, "Halfway");
        released.wait();
      }
      --running;
    }
    return ToolResult::ok(JSONValue::object({{"tool", call.tool}}), "Done.");
  };
  constexpr int kEdits = 20;
  for (int i = 0; i < kEdits; ++i) {
    const std::string meta = i == 1 ? R"(,"_meta":{"progressToken":"t"})" : "";
    session.receive(
        R"({"id":)" + std::to_string(i) +
        R"(,"method":"tools/call","params":{"name":"edit_project","arguments":{"patch":{"name":"n)" +
        std::to_string(i) + R"("}})" + meta + "}}");
  }
  // The read answers while the first change still runs.
  const JSONValue read =
      callTool(R"({"id":"read","method":"tools/call","params":{"name":"get_project","arguments":{}}})");
  EXPECT_EQ(*read["id"], JSONValue("read"));
  // The second says, each second, what it waits for.
  const auto waitingSaid = [&] {
    for (const std::string& message : outbox.all()) {
      if (message.find("Waiting for edit_project to finish first (Halfway); 1 s so far.") !=
          std::string::npos)
        return true;
    }
    return false;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!waitingSaid() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(waitingSaid());
  release.set_value();
  // The answers to the changes, in the order sent.
  const auto answers = [&] {
    std::vector<JSONValue> ids;
    for (const std::string& message : outbox.all()) {
      const JSONValue value = parsed(message);
      if (value["result"] && *value["id"] != JSONValue("read")) ids.push_back(*value["id"]);
    }
    return ids;
  };
  while (answers().size() < static_cast<std::size_t>(kEdits) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));

  std::vector<std::string> applied;
  for (const RecordedCall& call : caller.calls()) {
    if (call.tool == "edit_project") applied.push_back(*(*(*call.arguments["patch"])["name"]).asString());
  }
  ASSERT_EQ(applied.size(), static_cast<std::size_t>(kEdits));
  for (int i = 0; i < kEdits; ++i) EXPECT_EQ(applied[static_cast<std::size_t>(i)], "n" + std::to_string(i));
  EXPECT_EQ(most.load(), 1);
  // The answers come in the same order.
  const std::vector<JSONValue> answered = answers();
  ASSERT_EQ(answered.size(), static_cast<std::size_t>(kEdits));
  for (int i = 0; i < kEdits; ++i) EXPECT_EQ(answered[static_cast<std::size_t>(i)], JSONValue(i));
}

TEST_F(MCPSessionTest, AnUnknownToolIsAnsweredAtOnceWithoutTheCaller) {
  for (std::string_view name : {"x", "", "Status"}) {
    const auto sent =
        answer("{\"id\":8,\"method\":\"tools/call\",\"params\":{\"name\":\"" + std::string(name) + "\"}}");
    ASSERT_EQ(sent.size(), 1u) << name;
    EXPECT_EQ(parsed(sent[0]),
              JSONValue::object({{"id", 8},
                                 {"jsonrpc", "2.0"},
                                 {"result", ToolResult::failure(MCPToolCatalog::unknownTool(name))}}));
  }
  EXPECT_TRUE(caller.calls().empty());
}

TEST_F(MCPSessionTest, CallsBeyondTheCapAreRefusedAtOnceAndTheOthersGoOn) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  caller.behaviour = [released](const RecordedCall&, const MCPToolCaller::Progress&) {
    released.wait();
    return ToolResult::ok(JSONValue(true), "Done.");
  };
  for (std::size_t i = 0; i < MCPSession::maxCallsInFlight; ++i) {
    session.receive("{\"id\":" + std::to_string(i) +
                    ",\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}");
  }
  const auto refused = answer("{\"id\":\"over\",\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(
      *(*parsed(refused[0])["result"])["structuredContent"],
      JSONValue::object({{"code", "busy"},
                         {"message", "Too many tool calls are running at once. Wait for one to finish."}}));
  release.set_value();
  EXPECT_EQ(outbox.waitFor(MCPSession::maxCallsInFlight + 1).size(), MCPSession::maxCallsInFlight + 1);
}

TEST_F(MCPSessionTest, ACancelledCallIsToldToStopAndGetsNoAnswer) {
  std::promise<void> started;
  caller.behaviour = [&](const RecordedCall&, const MCPToolCaller::Progress&) {
    started.set_value();
    const std::stop_token cancelled = caller.cancelled();
    while (!cancelled.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ToolResult::ok(JSONValue(true), "Done.");
  };
  session.receive("{\"id\":\"c\",\"method\":\"tools/call\",\"params\":{\"name\":\"status\"}}");
  started.get_future().wait();
  // Another id cancels nothing; the call's own id does.
  EXPECT_TRUE(answer("{\"method\":\"notifications/cancelled\",\"params\":{\"requestId\":\"d\"}}").empty());
  EXPECT_FALSE(caller.cancelled().stop_requested());
  EXPECT_TRUE(answer("{\"method\":\"notifications/cancelled\",\"params\":{\"requestId\":\"c\"}}").empty());
  EXPECT_TRUE(caller.cancelled().stop_requested());
  // The call has ended without an answer: the next message is the ping's.
  const auto sent = answer("{\"id\":9,\"method\":\"ping\"}");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(*parsed(sent[0])["id"], JSONValue(9));
}

TEST_F(MCPSessionTest, ARequestNestedTooDeepIsAnsweredToItsId) {
  // Far deeper than the reader goes, with brackets and escaped quotes inside its strings.
  std::string deep = "{\"note\":\"a \\\"]}\\\" b\"}";
  for (int level = 0; level < 3000; ++level) deep = "{\"nested\":[" + deep + "]}";
  const std::string tooDeep = "The arguments nest more than 512 levels deep. Send them flatter.";
  const auto call = answer(
      "{\"method\":\"tools/call\",\"params\":{\"name\":\"edit_project\",\"arguments\":"
      "{\"project_id\":\"P\",\"patch\":" +
      deep + "}},\"jsonrpc\":\"2.0\",\"id\":5}");
  ASSERT_EQ(call.size(), 1u);
  EXPECT_EQ(parsed(call[0]),
            JSONValue::object(
                {{"id", 5},
                 {"jsonrpc", "2.0"},
                 {"result", ToolResult::failure(MCPToolError(MCPErrorCode::invalidArguments, tooDeep))}}));
  const auto ping = answer("{ \"id\" : \"p\" , \"method\":\"ping\",\"params\":" + deep + "}");
  ASSERT_EQ(ping.size(), 1u);
  EXPECT_EQ(parsed(ping[0]),
            JSONValue::object({{"id", "p"},
                               {"jsonrpc", "2.0"},
                               {"error", JSONValue::object({{"code", -32700}, {"message", tooDeep}})}}));
  EXPECT_TRUE(answer("{\"method\":\"notifications/progress\",\"params\":" + deep + ",\"id\":3}").empty());
  // Without an id to answer it stays a line nobody can match.
  EXPECT_EQ(answer("{\"method\":\"tools/call\",\"params\":" + deep + "}"),
            std::vector<std::string>{"{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},"
                                     "\"id\":null,\"jsonrpc\":\"2.0\"}"});
  EXPECT_EQ(answer(std::string(100000, '[')).size(), 1u);
  EXPECT_TRUE(caller.calls().empty());
}

TEST_F(MCPSessionTest, ALineTooLongToReadIsAParseError) {
  session.refuseLine();
  EXPECT_EQ(outbox.all(), std::vector<std::string>{"{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},"
                                                   "\"id\":null,\"jsonrpc\":\"2.0\"}"});
}

}  // namespace
}  // namespace vx::MCPSessionTests
