// The bridge executable end to end: real pipes on its standard streams, a real socket in place of
// the application, and a copy of the bridge in a folder of its own where the application beside it
// matters.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "bridge/BridgeProcess.h"
#include "mcp/Socket/SocketTestSupport.h"
#include "mcp/Socket/UnixSocketServer.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::BridgeProcess;
using testing::TempFolder;

constexpr const char* bridgePath = VEXMARA_BRIDGE_PATH;

const std::string initializeLine =
    R"({"id":1,"jsonrpc":"2.0","method":"initialize","params":{"clientInfo":{"name":"Cursor"},"protocolVersion":"2025-06-18"}})"
    "\n";
const std::string callLine =
    R"({"id":2,"jsonrpc":"2.0","method":"tools/call","params":{"_meta":{"progressToken":"t"},"arguments":{"path":"a/b"},"name":"get_project"}})"
    "\n";

JSONValue doneResult() {
  return JSONValue::object(
      {{"content", JSONValue::array({JSONValue::object({{"text", "done"}, {"type", "text"}})})},
       {"isError", false}});
}

// The answer to callLine when the application returns doneResult().
const std::string doneLine =
    R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"done","type":"text"}],"isError":false}})";

std::string socketIn(const std::string& dataHome) { return dataHome + "/Vexmara/mcp.sock"; }

bool exitedCleanly(std::optional<int> status) {
  return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// The bridge copied into a folder of its own, where the application beside it is what the test puts
// there.
std::string copyOfBridge(const TempFolder& folder) {
  std::filesystem::create_directory(folder / "bin");
  const std::string copy = folder / "bin/vexmara-mcp";
  std::filesystem::copy_file(bridgePath, copy);
  return copy;
}

std::string linkOf(const std::filesystem::path& link) {
  std::error_code ignored;
  return std::filesystem::read_symlink(link, ignored).string();
}

// The stand-in application the bridge started, ended when the test is done with it. The test
// process adopts it as a subreaper (below) once the bridge has gone, so that it can be reaped.
struct LaunchedApp {
  pid_t pid;
  ~LaunchedApp() {
    if (linkOf("/proc/" + std::to_string(pid) + "/exe").find("sleep") == std::string::npos) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

struct SeenRequest {
  BridgeRequest request;
  PeerIdentity peer;
};

TEST(VexmaraMCPTest, RelaysAToolCallWithProgressOnItsOwnLines) {
  TempFolder data;
  std::mutex lock;
  std::vector<SeenRequest> seen;
  UnixSocketServer app(socketIn(data.path()), [&](const BridgeRequest& request, const PeerIdentity& peer,
                                                  const UnixSocketServer::Reply& reply) {
    {
      const std::lock_guard hold(lock);
      seen.push_back({request, peer});
    }
    reply(BridgeReply::progress(request.id, 0.5, "Rendering"));
    reply(BridgeReply::result(request.id, doneResult()));
  });
  ASSERT_TRUE(app.start());

  BridgeProcess bridge(bridgePath, data.path());
  ASSERT_TRUE(bridge.spawned());
  bridge.write(initializeLine);
  bridge.write("{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n");
  bridge.write(callLine);

  EXPECT_EQ(
      bridge.readLine(),
      R"({"id":1,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},)"
      R"("instructions":"Vexmara records real software on this computer and turns it into a polished demo. )"
      R"(Typical flow: list_sources → record_for → get_project → edit_project / run_action → render_frame to )"
      R"(check → export.","protocolVersion":"2025-06-18","serverInfo":{"name":"vexmara","version":")" VEXMARA_VERSION
      R"("}}})");
  EXPECT_EQ(
      bridge.readLine(),
      R"({"jsonrpc":"2.0","method":"notifications/progress","params":{"message":"Rendering","progress":0.5,"progressToken":"t","total":1}})");
  EXPECT_EQ(bridge.readLine(), doneLine);

  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit()));
  EXPECT_EQ(bridge.readToEnd(), "");
  EXPECT_EQ(bridge.errors(), "");

  const std::lock_guard hold(lock);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].request,
            (BridgeRequest{1, "Cursor", "get_project", JSONValue::object({{"path", "a/b"}})}));
  EXPECT_EQ(seen[0].peer.pid, bridge.pid());
  // The bridge's parent is the agent host: here, this test.
  std::error_code ignored;
  EXPECT_EQ(seen[0].peer.parentExecutable, std::filesystem::read_symlink("/proc/self/exe", ignored).string());
}

TEST(VexmaraMCPTest, SkipsEmptyLinesAnswersASpaceAndExitsAtTheEndOfInput) {
  TempFolder data;
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write("\n\r\n \n");
  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit()));
  EXPECT_EQ(bridge.readToEnd(),
            "{\"error\":{\"code\":-32700,\"message\":\"Parse error\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n");
}

TEST(VexmaraMCPTest, ExitsSoonAfterInputEndsWhileACallStillRuns) {
  TempFolder data;
  std::atomic<bool> release = false;
  std::atomic<bool> called = false;
  UnixSocketServer app(socketIn(data.path()),
                       [&](const BridgeRequest&, const PeerIdentity&, const UnixSocketServer::Reply&) {
                         called = true;
                         for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(10ms);
                       });
  ASSERT_TRUE(app.start());
  BridgeProcess bridge(bridgePath, data.path());
  bridge.write(callLine);
  for (int i = 0; i < 500 && !called; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(called);
  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit(5s)));
  EXPECT_EQ(bridge.readToEnd(), "");
  release = true;
}

TEST(VexmaraMCPTest, AClientThatStopsReadingDoesNotKillTheBridge) {
  TempFolder data;
  BridgeProcess bridge(bridgePath, data.path());
  bridge.closeOutput();
  bridge.write(
      "{\"id\":1,\"jsonrpc\":\"2.0\",\"method\":\"ping\"}\n{\"id\":2,\"jsonrpc\":\"2.0\",\"method\":\"ping\"}"
      "\n");
  bridge.closeInput();
  const auto status = bridge.waitForExit();
  ASSERT_TRUE(status);
  EXPECT_FALSE(WIFSIGNALED(*status)) << "signal " << WTERMSIG(*status);
  EXPECT_TRUE(exitedCleanly(status));
}

TEST(VexmaraMCPTest, StartsTheApplicationBesideItDetachedAndConnectsOnceItListens) {
  TempFolder folder;
  const std::string bridgeCopy = copyOfBridge(folder);
  const std::string marker = folder / "bin/launched";
  // The stand-in application writes down its process id and arguments, then stays (as sleep) for the
  // test to look at its descriptors and session.
  {
    std::ofstream script(folder / "bin/vexmara");
    script << "#!/bin/sh\n"
              "out=\"$(dirname \"$0\")/launched\"\n"
              "{ echo $$; echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$out.tmp\"\n"
              "mv \"$out.tmp\" \"$out\"\n"
              "exec sleep 30\n";
  }
  ::chmod((folder / "bin/vexmara").c_str(), 0755);
  const std::string dataHome = folder / "data";

  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // An agent host that leaks a descriptor into the bridge.
  int leaked[2];
  ASSERT_EQ(::pipe(leaked), 0);
  BridgeProcess bridge(bridgeCopy, dataHome);
  ::close(leaked[0]);
  ::close(leaked[1]);
  bridge.write(callLine);
  for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(std::filesystem::exists(marker));
  std::ifstream launched(marker);
  std::vector<std::string> lines;
  for (std::string line; std::getline(launched, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u);
  const std::string proc = "/proc/" + lines[0];
  const LaunchedApp app{std::stoi(lines[0])};
  EXPECT_EQ(lines[1], "1");
  EXPECT_EQ(lines[2], "--mcp-launch");
  for (int i = 0; i < 500 && linkOf(proc + "/exe").find("sleep") == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  // Standard input and output on /dev/null, standard error the bridge's record of why it might end
  // at once, and nothing of the bridge's pipes or sockets inherited.
  EXPECT_EQ(linkOf(proc + "/fd/0"), "/dev/null");
  EXPECT_EQ(linkOf(proc + "/fd/1"), "/dev/null");
  EXPECT_TRUE(linkOf(proc + "/fd/2").starts_with("/memfd:vexmara-launch-errors")) << linkOf(proc + "/fd/2");
  for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
    const std::string target = linkOf(entry.path());
    EXPECT_FALSE(target.starts_with("socket:") || target.starts_with("pipe:"))
        << entry.path() << " " << target;
  }
  // A session of its own: its session id is its process id.
  std::ifstream stat(proc + "/stat");
  const std::string fields{std::istreambuf_iterator<char>(stat), {}};
  std::istringstream afterName(fields.substr(fields.rfind(')') + 1));
  std::string state, parent, group, session;
  afterName >> state >> parent >> group >> session;
  EXPECT_EQ(session, lines[0]);

  // The application comes up after the launch; the bridge's retries find it.
  UnixSocketServer listening(socketIn(dataHome), [](const BridgeRequest& request, const PeerIdentity&,
                                                    const UnixSocketServer::Reply& reply) {
    reply(BridgeReply::result(request.id, doneResult()));
  });
  ASSERT_TRUE(listening.start());
  EXPECT_EQ(bridge.readLine(), doneLine);
  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit()));
  EXPECT_EQ(bridge.errors(), "");
}

// An application that ends as it starts is not waited for: the cause it names is the answer (here a
// display that does not answer, in our own words rather than Qt's advice after it), and
// the next call launches it again.
TEST(VexmaraMCPTest, AnApplicationThatEndsAtOnceIsNotWaitedForAndItsReasonIsTheAnswer) {
  TempFolder folder;
  const std::string bridgeCopy = copyOfBridge(folder);
  {
    std::ofstream script(folder / "bin/vexmara");
    script << "#!/bin/sh\n"
              "echo 'qt.qpa.xcb: could not connect to display :99' >&2\n"
              "printf 'This application failed to start because no Qt platform plugin could be "
              "initialized.\\n\\nAvailable platform plugins are: offscreen, xcb.\\n\\n' >&2\n"
              "exit 1\n";
  }
  ::chmod((folder / "bin/vexmara").c_str(), 0755);
  BridgeProcess bridge(bridgeCopy, folder / "data");
  for (int call = 0; call < 2; ++call) {
    const auto asked = std::chrono::steady_clock::now();
    bridge.write(callLine);
    EXPECT_EQ(bridge.readLine(15s),
              R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"app_unreachable: Vexmara ended as it )"
              R"(started: it could not connect to the display :99. Start the agent from your desktop )"
              R"(session, or set DISPLAY to a running display.","type":"text"}],"isError":true,)"
              R"("structuredContent":{"code":"app_unreachable","message":"Vexmara ended as it started: )"
              R"(it could not connect to the display :99. Start the agent from your desktop session, or )"
              R"(set DISPLAY to a running display."}}})");
    // Well inside the 20 s the bridge waits for an application that is still starting.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
  }
  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit()));
}

TEST(VexmaraMCPTest, ReportsTheApplicationUnreachableWhenNoneIsBesideIt) {
  TempFolder folder;
  const std::string bridgeCopy = copyOfBridge(folder);
  BridgeProcess bridge(bridgeCopy, folder / "data");
  bridge.write(callLine);
  // At once: an application that cannot be started is not waited for (the retries would take 20 s).
  EXPECT_EQ(
      bridge.readLine(5s),
      R"({"id":2,"jsonrpc":"2.0","result":{"content":[{"text":"app_unreachable: Couldn't reach Vexmara. )"
      R"(Make sure it is installed beside vexmara-mcp and opens normally.","type":"text"}],"isError":true,)"
      R"("structuredContent":{"code":"app_unreachable","message":"Couldn't reach Vexmara. Make sure it is )"
      R"(installed beside vexmara-mcp and opens normally."}}})");
  bridge.closeInput();
  EXPECT_TRUE(exitedCleanly(bridge.waitForExit()));
  EXPECT_EQ(bridge.errors(), "vexmara-mcp: " + (folder / "bin/vexmara") + " not found\n");
}

}  // namespace
}  // namespace vx
