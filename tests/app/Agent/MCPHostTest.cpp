// The agent host in process: its socket served to raw AF_UNIX clients over the tool handler and a
// fake backend, progress coalescing on a manual clock, the stop at quit releasing a call that waits
// for the main thread, and the log line of a socket that cannot open.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/Agent/MCPHost.h"
#include "app/Agent/MainThreadCall.h"
#include "app/Agent/ProgressCoalescer.h"
#include "mcp/BridgeReply.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/FakeBackend.h"
#include "support/SyntheticMedia.h"

namespace vx::MCPHostTests {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reports three stages of an export, one message each.
class StagedBackend : public testing::FakeBackend {
 public:
  using FakeBackend::FakeBackend;
  Result<ExportOutcome> export_(const std::string& projectID, const ExportSettings& settings,
                                const std::filesystem::path& to, const Placement& place,
                                const Progress& progress, const Abandoned& abandoned) override {
    progress(0.1, "Preparing");
    progress(0.5, "Rendering");
    progress(0.9, "Encoding");
    return FakeBackend::export_(projectID, settings, to, place, nullptr, abandoned);
  }
};

// Its status waits for the main thread, which never comes round to it; `entered` tells that it waits.
class MainThreadBackend : public StagedBackend {
 public:
  MainThreadBackend(testing::SteppingClock& clock, MainQueue& queue) : StagedBackend(clock), queue_(queue) {}
  JSONValue status() override {
    entered.set_value();
    return MainThreadCall::run(queue_, [this] { return StagedBackend::status(); });
  }
  std::promise<void> entered;

 private:
  MainQueue& queue_;
};

// A bridge's end of the socket, without the bridge: request lines out, reply lines in.
class RawClient {
 public:
  explicit RawClient(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  bool connected() const { return connected_; }
  void send(const BridgeRequest& request) {
    const std::string line = *request.line();
    ASSERT_EQ(::write(fd_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  // Reply lines up to and with the first result.
  std::vector<BridgeReply> untilResult() {
    std::vector<BridgeReply> replies;
    while (true) {
      const auto newline = buffer_.find('\n');
      if (newline == std::string::npos) {
        char chunk[4096];
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got <= 0) return replies;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        continue;
      }
      auto reply = BridgeReply::fromLine(std::string_view(buffer_).substr(0, newline));
      buffer_.erase(0, newline + 1);
      if (!reply) {
        ADD_FAILURE() << "a reply line that does not read";
        return replies;
      }
      replies.push_back(*reply);
      if (std::holds_alternative<BridgeReply::Result>(replies.back().value)) return replies;
    }
  }

 private:
  int fd_;
  bool connected_ = false;
  std::string buffer_;
};

class MCPHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    if (home) savedHome = home;
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_VIDEOS_DIR", (folder / "Videos").c_str(), 1);
  }
  void TearDown() override {
    host.reset();
    if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
    ::unsetenv("XDG_VIDEOS_DIR");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  MCPHost& makeHost(std::optional<fs::path> path) {
    host = std::make_unique<MCPHost>(
        std::move(path),
        [this] {
          auto made = std::make_unique<StagedBackend>(clock);
          made->block("status");
          backend = made.get();
          projectID = made->addProject("Demo", 4);
          made_.store(made.get());
          made_.notify_all();
          return made;
        },
        wallClock);
    return *host;
  }
  BridgeRequest request(std::int64_t id, std::string tool, std::string_view arguments = "{}") {
    return BridgeRequest{id, "Agent", std::move(tool), *JSONValue::parse(arguments)};
  }

  fs::path folder = testing::makeTestFolder("mcp-host");
  fs::path socket = folder / "Vexmara" / "mcp.sock";
  std::optional<std::string> savedHome;
  testing::SteppingClock clock;
  MonotonicClock wallClock;
  StagedBackend* backend = nullptr;
  std::string projectID;
  // The backend once the first request's thread has made it, for a test that waits for that.
  std::atomic<StagedBackend*> made_ = nullptr;
  std::unique_ptr<MCPHost> host;
};

TEST_F(MCPHostTest, ARequestGetsItsProgressInOrderAndThenOneResultAllWithItsId) {
  MCPHost& served = makeHost(socket);
  served.start();
  ASSERT_TRUE(served.isListening());
  EXPECT_EQ(fs::status(socket).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  RawClient client(socket);
  ASSERT_TRUE(client.connected());
  // The first request makes the backend; the project it holds is then known.
  client.send(request(1, "list_projects"));
  ASSERT_EQ(client.untilResult().size(), 1u);
  client.send(request(7, "export", "{\"project_id\": \"" + projectID + "\"}"));
  const std::vector<BridgeReply> replies = client.untilResult();
  ASSERT_EQ(replies.size(), 4u);
  const std::vector<std::string> stages = {"Preparing", "Rendering", "Encoding"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* progress = std::get_if<BridgeReply::Progress>(&replies[i].value);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->id, 7);
    EXPECT_EQ(progress->message, stages[i]);
  }
  const auto& result = std::get<BridgeReply::Result>(replies[3].value);
  EXPECT_EQ(result.id, 7);
  const JSONValue* failed = result.result["isError"];
  EXPECT_TRUE(!failed || *failed != JSONValue(true)) << "the export succeeded";
}

TEST_F(MCPHostTest, ALongCallOnOneConnectionDoesNotHoldTheOther) {
  MCPHost& served = makeHost(socket);
  served.start();
  RawClient first(socket), second(socket);
  ASSERT_TRUE(first.connected() && second.connected());
  // "status" is held inside the backend on the first connection.
  first.send(request(1, "status"));
  made_.wait(nullptr);
  made_.load()->waitForStart("status");
  // An unknown tool is answered on the second at once, as an error result, the connection kept.
  second.send(request(2, "no_such_tool"));
  const auto answered = second.untilResult();
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_EQ(std::get<BridgeReply::Result>(answered[0].value).id, 2);
  const JSONValue* failed = std::get<BridgeReply::Result>(answered[0].value).result["isError"];
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(*failed, JSONValue(true));
  ASSERT_NE(backend, nullptr);
  backend->release("status");
  const auto held = first.untilResult();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(std::get<BridgeReply::Result>(held[0].value).id, 1);
}

TEST_F(MCPHostTest, ASecondStartOpensNoSecondSocket) {
  MCPHost& served = makeHost(socket);
  served.start();
  ASSERT_TRUE(served.isListening());
  struct stat before {};
  ASSERT_EQ(::stat(socket.c_str(), &before), 0);
  served.start();
  struct stat after {};
  ASSERT_EQ(::stat(socket.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  RawClient client(socket);
  EXPECT_TRUE(client.connected());
}

TEST_F(MCPHostTest,
       StopReleasesTheCallWaitingForTheMainThreadWithTheQuittingAnswerAndRefusesLaterConnections) {
  ManualMainQueue mainQueue;
  std::atomic<MainThreadBackend*> waiting = nullptr;
  host = std::make_unique<MCPHost>(
      socket,
      [&] {
        auto made = std::make_unique<MainThreadBackend>(clock, mainQueue);
        waiting = made.get();
        return made;
      },
      wallClock);
  host->start();
  ASSERT_TRUE(host->isListening());
  RawClient client(socket);
  ASSERT_TRUE(client.connected());
  client.send(request(3, "status"));
  // The backend is made on the connection's thread; the test waits for it to be there.
  while (!waiting) std::this_thread::sleep_for(10ms);
  waiting.load()->entered.get_future().wait();

  host->stop(mainQueue);
  EXPECT_FALSE(host->isListening());
  const auto answered = client.untilResult();
  ASSERT_EQ(answered.size(), 1u);
  const auto& result = std::get<BridgeReply::Result>(answered[0].value);
  EXPECT_EQ(result.id, 3);
  const JSONValue* failed = result.result["isError"];
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(*failed, JSONValue(true));
  EXPECT_NE(result.result.data()->find("Vexmara is quitting."), std::string::npos) << *result.result.data();
  EXPECT_EQ(mainQueue.pendingCount(), 1u) << "the main thread was never needed";

  EXPECT_FALSE(RawClient(socket).connected());
  host->start();
  EXPECT_FALSE(host->isListening()) << "a stopped host opens nothing again";
}

TEST_F(MCPHostTest, ASocketThatCannotOpenGivesOneLogLineAndNothingElse) {
  const fs::path tooLong = folder / std::string(120, 'x') / "mcp.sock";
  MCPHost& unserved = makeHost(tooLong);
  // The log's copy on standard error, caught in a file.
  const fs::path caught = folder / "stderr";
  const int saved = ::dup(2);
  const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::dup2(file, 2);
  unserved.start();
  ::dup2(saved, 2);
  ::close(saved);
  ::close(file);
  EXPECT_FALSE(unserved.isListening());
  std::ifstream in(caught);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Vexmara MCP: couldn't open the socket: Socket path is too long."), std::string::npos)
      << text;
}

TEST(ProgressCoalescerTest, NewMessagesPassAndTheSameMessagePassesOncePerPercentAndTenthOfASecond) {
  ManualClock clock;
  ProgressCoalescer coalescer(clock);
  EXPECT_TRUE(coalescer.admit(0.001, "Rendering"));
  // Every frame of a fast export: held back until a tenth of a second has passed.
  EXPECT_FALSE(coalescer.admit(0.002, "Rendering"));
  EXPECT_FALSE(coalescer.admit(0.03, "Rendering"));
  clock.advanceSeconds(0.1);
  EXPECT_TRUE(coalescer.admit(0.031, "Rendering"));
  // Time alone does not make a line: the whole percent must move too.
  clock.advanceSeconds(1);
  EXPECT_FALSE(coalescer.admit(0.035, "Rendering"));
  EXPECT_TRUE(coalescer.admit(0.04, "Rendering"));
  // A new stage always shows.
  EXPECT_TRUE(coalescer.admit(0.04, "Encoding"));
  EXPECT_FALSE(coalescer.admit(0.041, "Encoding"));
}

}  // namespace vx::MCPHostTests
