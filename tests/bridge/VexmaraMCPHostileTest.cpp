// The real bridge under hostile conditions: foreign or broken applications on its socket, input
// it cannot read whole, more calls than it takes, a process limit, and calls the client cancels.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/BridgeProcess.h"
#include "bridge/HoldingApp.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPSession.h"
#include "mcp/Socket/LineReader.h"
#include "mcp/Socket/SocketError.h"
#include "mcp/Socket/SocketTestSupport.h"
#include "mcp/ToolResult.h"

namespace vx::VexmaraMCPHostileTests {
namespace {

using namespace std::chrono_literals;
using testing::BridgeProcess;
using testing::HoldingApp;
using testing::TempFolder;

constexpr const char* bridgePath = VEXMARA_BRIDGE_PATH;

std::string socketIn(const std::string& dataHome) { return dataHome + "/Vexmara/mcp.sock"; }

std::string callLine(const std::string& id, const std::string& tool = "get_project",
                     const std::string& arguments = "{}") {
  return R"({"id":)" + id + R"(,"jsonrpc":"2.0","method":"tools/call","params":{"arguments":)" + arguments +
         R"(,"name":")" + tool + R"("}})" + "\n";
}
const std::string pingLine = R"({"id":"ping","jsonrpc":"2.0","method":"ping"})"
                             "\n";
const std::string pongLine = R"({"id":"ping","jsonrpc":"2.0","result":{}})";

JSONValue parsed(const std::optional<std::string>& line) {
  if (!line) return JSONValue();
  auto value = JSONValue::parse(*line);
  return value ? *value : JSONValue();
}

// The answer line to call `id` with the failure result of `code` and `message`.
std::string failureLine(const std::string& id, MCPErrorCode code, const std::string& message) {
  return *JSONValue::object({{"id", *JSONValue::parse(id)},
                             {"jsonrpc", "2.0"},
                             {"result", ToolResult::failure(MCPToolError(code, message))}})
              .data();
}

// A user id of this test run alone, with no other process: the process limit counts only ours.
uid_t throwAwayUser() { return static_cast<uid_t>(200000 + ::getpid()); }

// Gives the folder tree to `user`, so that a bridge running as that user reaches its socket.
void handOver(const std::filesystem::path& folder, uid_t user) {
  ::chown(folder.c_str(), user, user);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    ::lchown(entry.path().c_str(), user, user);
  }
}

TEST(VexmaraMCPHostileTest, AnAnswerThatIsNotAnObjectBecomesAFailure) {
  TempFolder data;
  HoldingApp app(socketIn(data.path()), R"({"id":1,"result":5})"
                                        "\n");
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine("3"));
  EXPECT_EQ(bridge.readLine(), failureLine("3", MCPErrorCode::failed,
                                           "Vexmara's answer was not a tool result (a JSON object)."));
}

// Each call's reply is read into the buffer of the one before: a large result, a large reply cut
// short and a smaller result after them come out as the exact answer, a failure and the exact
// answer again, with nothing of an earlier line on standard output.
TEST(VexmaraMCPHostileTest, LargeRepliesInTurnArriveByteForByteAndABrokenOneBecomesAFailure) {
  TempFolder data;
  BridgeProcess bridge(bridgePath, data.path());
  const auto image = [](char fill, std::size_t size) {
    return R"({"content":[{"data":")" + std::string(size, fill) +
           R"(","mimeType":"image/png","type":"image"}]})";
  };
  const auto answerTo = [&](const std::string& id, const std::string& reply) {
    HoldingApp app(socketIn(data.path()), reply + "\n");
    bridge.write(callLine(id, "render_frame"));
    return bridge.readLine(30s);
  };

  const std::string first = image('a', 3'000'000);
  EXPECT_EQ(answerTo("1", R"({"id":1,"result":)" + first + "}"),
            R"({"id":1,"jsonrpc":"2.0","result":)" + first + "}");

  const std::string cut = R"({"id":1,"result":)" + image('b', 3'000'000).substr(0, 2'000'000);
  EXPECT_EQ(answerTo("2", cut),
            failureLine("2", MCPErrorCode::appUnreachable, JSONValue::parse(cut).error().message()));

  const std::string third = image('c', 500'000);
  EXPECT_EQ(answerTo("3", R"({"id":1,"result":)" + third + "}"),
            R"({"id":3,"jsonrpc":"2.0","result":)" + third + "}");
}

TEST(VexmaraMCPHostileTest, ALoneSurrogateIsReadAsTheReplacementCharacterAndTheCallGoesThrough) {
  TempFolder data;
  HoldingApp app(socketIn(data.path()), R"({"id":1,"result":{"content":[],"isError":false}})"
                                        "\n");
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine("4", "ui_keys", R"({"text":"cut \ud83d"})"));
  EXPECT_EQ(bridge.readLine(), R"({"id":4,"jsonrpc":"2.0","result":{"content":[],"isError":false}})");
  const auto requests = app.waitForRequests(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(*parsed(requests[0])["arguments"], JSONValue::object({{"text", "cut \uFFFD"}}));
}

TEST(VexmaraMCPHostileTest, ALineBeyondTheLimitIsAParseErrorAndTheNextIsServed) {
  TempFolder data;
  BridgeProcess bridge(bridgePath, data.path());
  std::jthread writer([&] {
    bridge.write(std::string(LineReader::maxLineBytes + 1000, ' ') + "\n");
    bridge.write(pingLine);
  });
  EXPECT_EQ(bridge.readLine(30s),
            R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})");
  EXPECT_EQ(bridge.readLine(), pongLine);
}

TEST(VexmaraMCPHostileTest, AListenerOfAnotherUserIsSentNothing) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to listen as a second user";
  TempFolder data;
  std::filesystem::create_directories(data / "Vexmara");
  handOver(data.path(), throwAwayUser());
  HoldingApp app(socketIn(data.path()),
                 R"({"id":1,"result":{}})"
                 "\n",
                 throwAwayUser());
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine("5"));
  EXPECT_EQ(bridge.readLine(),
            failureLine("5", MCPErrorCode::appUnreachable, SocketError::foreignListener().message()));
  EXPECT_TRUE(app.waitForHangUps(1));
  EXPECT_TRUE(app.waitForRequests(0).empty());
}

TEST(VexmaraMCPHostileTest, AnUnknownToolIsAnsweredWithoutTheApplication) {
  TempFolder data;
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine("6", "delete_everything"));
  // Well before the first retry for an application that is coming up.
  EXPECT_EQ(bridge.readLine(5s),
            failureLine("6", MCPErrorCode::invalidArguments, "Unknown tool \"delete_everything\"."));
  bridge.closeInput();
  ASSERT_TRUE(bridge.waitForExit());
  EXPECT_EQ(bridge.errors(), "");
}

TEST(VexmaraMCPHostileTest, CallsBeyondTheCapAreRefusedAtOnceAndTheBridgeGoesOn) {
  TempFolder data;
  HoldingApp app(socketIn(data.path()));
  BridgeProcess bridge(bridgePath, data.path());
  for (std::size_t i = 0; i < MCPSession::maxCallsInFlight; ++i) bridge.write(callLine(std::to_string(i)));
  ASSERT_EQ(app.waitForRequests(MCPSession::maxCallsInFlight).size(), MCPSession::maxCallsInFlight);
  bridge.write(callLine("\"over\""));
  EXPECT_EQ(bridge.readLine(),
            failureLine("\"over\"", MCPErrorCode::busy,
                        "Too many tool calls are running at once. Wait for one to finish."));
  bridge.write(pingLine);
  EXPECT_EQ(bridge.readLine(), pongLine);
}

TEST(VexmaraMCPHostileTest, ACallThatGetsNoThreadFailsAndTheBridgeStaysUp) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to run the bridge as a second user";
  TempFolder data;
  const uid_t user = throwAwayUser();
  std::filesystem::create_directories(data / "Vexmara");
  ::chmod(data.path().c_str(), 0755);
  handOver(data.path(), user);
  HoldingApp app(socketIn(data.path()), {}, user);
  // The user's process limit leaves the bridge a few threads (a root process ignores the limit).
  constexpr int tasks = 4;
  const std::string id = std::to_string(user);
  BridgeProcess bridge(bridgePath, data.path(),
                       {"/usr/bin/prlimit", "--nproc=" + std::to_string(tasks), "--", "/usr/bin/setpriv",
                        "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"});
  constexpr int calls = 12;
  for (int i = 0; i < calls; ++i) bridge.write(callLine(std::to_string(i)));
  bridge.write(pingLine);
  // Every call beyond the threads there are fails at once; the others wait in the application.
  int failed = 0;
  bool ponged = false;
  while (!ponged) {
    const auto line = bridge.readLine(20s);
    ASSERT_TRUE(line) << "the bridge went silent";
    if (*line == pongLine) {
      ponged = true;
      continue;
    }
    const JSONValue reply = parsed(line);
    ASSERT_NE(reply["result"], nullptr) << *line;
    const std::string& message = *(*(*reply["result"])["structuredContent"])["message"]->asString();
    EXPECT_TRUE(message.starts_with("Couldn't start the tool call: ")) << message;
    ++failed;
  }
  EXPECT_GE(failed, calls - tasks);
  EXPECT_LT(app.connections(), static_cast<std::size_t>(tasks));
  bridge.closeInput();
  const auto status = bridge.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// Under a limit on its address space the bridge runs the calls it has room for; every other one is
// answered with an error at once (busy, or not started), and the bridge stays up. Before, a thread
// that could not get its memory ended the bridge with std::bad_alloc.
TEST(VexmaraMCPHostileTest, CallsWithoutRoomUnderAnAddressSpaceLimitFailAndTheBridgeStaysUp) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit in a limited address space";
#endif
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "prlimit is not installed";
  TempFolder data;
  HoldingApp app(socketIn(data.path()));
  BridgeProcess bridge(bridgePath, data.path(), {"/usr/bin/prlimit", "--as=1073741824", "--"});
  constexpr int calls = 200;
  std::string lines;
  for (int i = 0; i < calls; ++i) lines += callLine(std::to_string(i));
  bridge.write(lines + pingLine);
  int refused = 0;
  bool ponged = false;
  while (!ponged) {
    const auto line = bridge.readLine(60s);
    ASSERT_TRUE(line) << "the bridge went silent after " << refused << " refusals";
    if (*line == pongLine) {
      ponged = true;
      continue;
    }
    const JSONValue reply = parsed(line);
    ASSERT_NE(reply["result"], nullptr) << *line;
    const JSONValue* failed = (*reply["result"])["isError"];
    EXPECT_TRUE(failed && failed->asBool() == true) << *line;
    ++refused;
  }
  // The calls held in the application are the ones that started; all others have their answer.
  EXPECT_GE(refused, calls - static_cast<int>(MCPSession::maxCallsInFlight));
  bridge.write(pingLine);
  EXPECT_EQ(bridge.readLine(20s), pongLine);
  bridge.closeInput();
  const auto status = bridge.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(WIFSIGNALED(*status)) << "signal " << WTERMSIG(*status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

TEST(VexmaraMCPHostileTest, ACancelledCallHangsUpOnTheApplicationAndGetsNoAnswer) {
  TempFolder data;
  HoldingApp app(socketIn(data.path()));
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine("7"));
  ASSERT_EQ(app.waitForRequests(1).size(), 1u);
  bridge.write(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"reason":"user","requestId":7}})"
      "\n");
  EXPECT_TRUE(app.waitForHangUps(1));
  bridge.write(pingLine);
  EXPECT_EQ(bridge.readLine(), pongLine);
  bridge.closeInput();
  ASSERT_TRUE(bridge.waitForExit());
  EXPECT_EQ(bridge.readToEnd(), "");
}

}  // namespace
}  // namespace vx::VexmaraMCPHostileTests
