#include "mcp/Socket/UnixSocketServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "mcp/Socket/SocketAddress.h"
#include "mcp/Socket/SocketTestSupport.h"
#include "mcp/Socket/UnixSocketClient.h"
#include "mcp/Socket/WriteAll.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;

mode_t modeOf(const std::string& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

std::string requestLine(std::int64_t id, const std::string& tool) {
  return *BridgeRequest{id, "Cursor", tool, JSONValue::object({})}.line();
}

// Answers every request with one progress line and a result naming its tool.
void echoTool(const BridgeRequest& request, const PeerIdentity&, const UnixSocketServer::Reply& reply) {
  reply(BridgeReply::progress(request.id, 0.5, "working"));
  reply(BridgeReply::result(request.id, JSONValue(request.tool)));
}

std::vector<BridgeReply> readReplies(UnixSocketClient& client, std::size_t count) {
  std::vector<BridgeReply> replies;
  while (replies.size() < count) {
    auto reply = client.readReply();
    if (!reply || !*reply) break;
    replies.push_back(std::move(**reply));
  }
  return replies;
}

TEST(UnixSocketServerTest, ServesRequestsAndTellsWhoIsCalling) {
  TempFolder folder;
  const std::string path = folder / "Vexmara/mcp.sock";
  std::mutex lock;
  std::vector<PeerIdentity> peers;
  UnixSocketServer server(path, [&](const BridgeRequest& request, const PeerIdentity& peer,
                                    const UnixSocketServer::Reply& reply) {
    {
      const std::lock_guard hold(lock);
      peers.push_back(peer);
    }
    echoTool(request, peer, reply);
  });
  ASSERT_TRUE(server.start());

  auto client = UnixSocketClient::connect(path);
  ASSERT_TRUE(client) << client.error().message();
  ASSERT_TRUE(client->send(BridgeRequest{1, "Cursor", "list_sources", JSONValue::object({})}));
  const std::vector<BridgeReply> expected{BridgeReply::progress(1, 0.5, "working"),
                                          BridgeReply::result(1, JSONValue("list_sources"))};
  EXPECT_EQ(readReplies(*client, 2), expected);

  const std::lock_guard hold(lock);
  ASSERT_EQ(peers.size(), 1u);
  EXPECT_EQ(peers[0].pid, ::getpid());
  EXPECT_EQ(peers[0].uid, ::getuid());
  std::error_code ignored;
  const auto parent = std::filesystem::read_symlink("/proc/" + std::to_string(::getppid()) + "/exe", ignored);
  EXPECT_EQ(peers[0].parentExecutable, parent.string());
  EXPECT_FALSE(peers[0].parentExecutable.empty());
}

TEST(UnixSocketServerTest, MakesThePlacePrivateAndReplacesALeftoverFile) {
  TempFolder folder;
  const std::string existing = folder / "Existing";
  std::filesystem::create_directory(existing);
  ::chmod(existing.c_str(), 0755);
  std::ofstream(existing + "/mcp.sock") << "left over by a crashed run";

  for (const std::string& path : {existing + "/mcp.sock", folder / "New/Vexmara/mcp.sock"}) {
    UnixSocketServer server(path, echoTool);
    ASSERT_TRUE(server.start()) << path;
    EXPECT_EQ(modeOf(path), 0600u) << path;
    EXPECT_EQ(modeOf(std::filesystem::path(path).parent_path()), 0700u) << path;
    EXPECT_TRUE(UnixSocketClient::connect(path)) << path;
  }
}

TEST(UnixSocketServerTest, ASecondServerLeavesALiveSocketAloneAndOnlyAStaleOneIsReplaced) {
  TempFolder folder;
  const std::string path = folder / "Vexmara/mcp.sock";
  UnixSocketServer first(path, echoTool);
  ASSERT_TRUE(first.start());
  UnixSocketServer second(path, echoTool);
  EXPECT_EQ(second.start(), std::unexpected(SocketError::alreadyListening()));
  EXPECT_EQ(SocketError::alreadyListening().message(),
            "Another Vexmara is already running and listening for agents.");
  EXPECT_FALSE(second.isListening());
  auto client = UnixSocketClient::connect(path);
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->send(BridgeRequest{1, "Cursor", "status", JSONValue::object({})}));
  EXPECT_EQ(readReplies(*client, 2).size(), 2u);

  // A socket file nobody listens on any more is left over from a crash: it is replaced.
  const std::string stale = folder / "Stale/mcp.sock";
  std::filesystem::create_directories(folder / "Stale");
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = SocketAddress::make(stale);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address), 0);
    ::close(fd);
  }
  UnixSocketServer revived(stale, echoTool);
  EXPECT_TRUE(revived.start());
  EXPECT_TRUE(UnixSocketClient::connect(stale));
}

TEST(UnixSocketServerTest, PathsUpToTheAddressSizeWork) {
  TempFolder folder;
  const auto pathOfLength = [&](std::size_t length) {
    std::string path = folder.path() + "/";
    return path + std::string(length - path.size(), 's');
  };
  const std::string longest = pathOfLength(SocketAddress::maxPathBytes);
  UnixSocketServer server(longest, echoTool);
  ASSERT_TRUE(server.start());
  EXPECT_TRUE(UnixSocketClient::connect(longest));

  const std::string tooLong = pathOfLength(SocketAddress::maxPathBytes + 1);
  UnixSocketServer refused(tooLong, echoTool);
  const auto started = refused.start();
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().message(), "Socket path is too long.");
  EXPECT_FALSE(refused.isListening());
  const auto connected = UnixSocketClient::connect(tooLong);
  ASSERT_FALSE(connected);
  EXPECT_EQ(connected.error(), SocketError::pathTooLong());
}

TEST(UnixSocketServerTest, RequestsOnOneConnectionRunOneAfterAnother) {
  TempFolder folder;
  const std::string path = folder / "mcp.sock";
  std::atomic<int> running = 0;
  std::atomic<bool> overlapped = false;
  UnixSocketServer server(path, [&](const BridgeRequest& request, const PeerIdentity& peer,
                                    const UnixSocketServer::Reply& reply) {
    if (running.fetch_add(1) != 0) overlapped = true;
    if (request.id == 1) std::this_thread::sleep_for(50ms);
    echoTool(request, peer, reply);
    running.fetch_sub(1);
  });
  ASSERT_TRUE(server.start());
  auto client = UnixSocketClient::connect(path);
  ASSERT_TRUE(client);
  // Two requests in one write, with lines that are no requests around them.
  ASSERT_TRUE(writeAll(client->fd(), requestLine(1, "slow") + "\n{}\nnot json\n" + requestLine(2, "fast")));
  const std::vector<BridgeReply> expected{
      BridgeReply::progress(1, 0.5, "working"), BridgeReply::result(1, JSONValue("slow")),
      BridgeReply::progress(2, 0.5, "working"), BridgeReply::result(2, JSONValue("fast"))};
  EXPECT_EQ(readReplies(*client, 4), expected);
  EXPECT_FALSE(overlapped);
}

TEST(UnixSocketServerTest, ALineBeyondTheCapClosesTheConnection) {
  TempFolder folder;
  const std::string path = folder / "mcp.sock";
  std::atomic<int> handled = 0;
  UnixSocketServer server(
      path, [&](const BridgeRequest&, const PeerIdentity&, const UnixSocketServer::Reply&) { ++handled; });
  ASSERT_TRUE(server.start());
  auto client = UnixSocketClient::connect(path);
  ASSERT_TRUE(client);
  // The write fails part-way once the server has given up and closed; either way no line ends.
  (void)writeAll(client->fd(), std::string(LineReader::maxLineBytes + LineReader::readBytes, ' '));
  const auto reply = client->readReply();
  EXPECT_TRUE(!reply || !*reply);
  EXPECT_EQ(handled, 0);
}

TEST(UnixSocketServerTest, StopRemovesTheFileButFinishesOpenConnections) {
  TempFolder folder;
  const std::string path = folder / "mcp.sock";
  UnixSocketServer server(path, echoTool);
  ASSERT_TRUE(server.start());
  auto open = UnixSocketClient::connect(path);
  ASSERT_TRUE(open);
  ASSERT_TRUE(open->send(BridgeRequest{1, "Cursor", "first", JSONValue::object({})}));
  ASSERT_EQ(readReplies(*open, 2).size(), 2u);

  server.stop();
  EXPECT_FALSE(server.isListening());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(UnixSocketClient::connect(path));
  ASSERT_TRUE(open->send(BridgeRequest{2, "Cursor", "second", JSONValue::object({})}));
  EXPECT_EQ(readReplies(*open, 2).back(), BridgeReply::result(2, JSONValue("second")));

  // Started again, it listens again.
  ASSERT_TRUE(server.start());
  EXPECT_TRUE(UnixSocketClient::connect(path));
}

TEST(UnixSocketServerTest, DestroyingTheServerEndsIdleConnections) {
  TempFolder folder;
  const std::string path = folder / "mcp.sock";
  std::optional<UnixSocketClient> client;
  {
    UnixSocketServer server(path, echoTool);
    ASSERT_TRUE(server.start());
    auto connected = UnixSocketClient::connect(path);
    ASSERT_TRUE(connected);
    client.emplace(std::move(*connected));
    ASSERT_TRUE(client->send(BridgeRequest{1, "Cursor", "one", JSONValue::object({})}));
    ASSERT_EQ(readReplies(*client, 2).size(), 2u);
  }
  const auto after = client->readReply();
  EXPECT_TRUE(after.has_value() && !*after);
}

// Runs `body` in a child process that has become the user "nobody"; its exit status is the
// result. Nothing for a machine where the test does not run as root.
// Runs `body` in a child process; its exit status is the result (99 for a child that did not exit).
int inChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

std::optional<int> asNobody(const std::function<int()>& body) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::getuid() != 0 || nobody == nullptr) return std::nullopt;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  return inChild([&] {
    if (::setgid(gid) != 0 || ::setuid(uid) != 0) return 90;
    return body();
  });
}

TEST(UnixSocketServerTest, APeerOfAnotherUserIsClosedWithoutAWord) {
  TempFolder folder;
  const std::string path = folder / "Vexmara/mcp.sock";
  std::atomic<int> handled = 0;
  UnixSocketServer server(path, [&](const BridgeRequest& request, const PeerIdentity& peer,
                                    const UnixSocketServer::Reply& reply) {
    ++handled;
    echoTool(request, peer, reply);
  });
  ASSERT_TRUE(server.start());
  // Open the way to the socket, so that only the server's own check stands between them.
  ::chmod(folder.path().c_str(), 0755);
  ::chmod((folder / "Vexmara").c_str(), 0755);
  ::chmod(path.c_str(), 0666);

  const std::string line = requestLine(1, "list_sources") + "\n";
  const auto result = asNobody([&] {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto address = SocketAddress::make(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return 2;
    (void)::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    char byte;
    const ssize_t n = ::read(fd, &byte, 1);
    // The end of the stream, or a reset for the request that was never read.
    return n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 3;
  });
  if (!result) GTEST_SKIP() << "needs root to become a second user";
  EXPECT_EQ(*result, 0);
  EXPECT_EQ(handled, 0);
}

TEST(UnixSocketServerTest, StartFailsWhenTheFolderCannotBeMadePrivate) {
  TempFolder folder;
  const std::string shared = folder / "Shared";
  std::filesystem::create_directory(shared);
  ::chmod(folder.path().c_str(), 0755);
  ::chmod(shared.c_str(), 0777);
  // A folder of another user, open to everyone: this user may put a socket in it but not close it.
  const auto result = asNobody([&] {
    UnixSocketServer server(shared + "/mcp.sock", echoTool);
    const auto started = server.start();
    if (started) return 1;
    return started.error() == SocketError::system("chmod", EPERM) ? 0 : 2;
  });
  if (!result) GTEST_SKIP() << "needs root to become a second user";
  EXPECT_EQ(*result, 0);
  EXPECT_FALSE(std::filesystem::exists(shared + "/mcp.sock"));
}

TEST(UnixSocketServerTest, KeepsAcceptingAfterRunningOutOfDescriptorsForAWhile) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' own checks need descriptors, which this test takes away";
#endif
  TempFolder folder;
  const std::string path = folder / "mcp.sock";
  // In a child, whose descriptor limit can be lowered without touching the test process.
  const int result = inChild([&] {
    UnixSocketServer server(path, echoTool);
    if (!server.start()) return 1;
    const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const timeval patience{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    // Room for two more descriptors, which the fillers take.
    const rlimit limit{static_cast<rlim_t>(client + 3), static_cast<rlim_t>(client + 3)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 2;
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) fillers.push_back(fd);
    if (fillers.empty()) return 5;
    // The server cannot accept this connection until descriptors are free again.
    const auto address = SocketAddress::make(path);
    if (::connect(client, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) return 3;
    const std::string line = requestLine(1, "later") + "\n";
    (void)::send(client, line.data(), line.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(300ms);
    for (const int fd : fillers) ::close(fd);
    LineReader reader(client);
    const auto progress = reader.next();
    return progress && *progress ? 0 : 4;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace vx
