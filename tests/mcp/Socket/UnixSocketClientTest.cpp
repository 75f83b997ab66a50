#include "mcp/Socket/UnixSocketClient.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "mcp/Socket/SocketTestSupport.h"

namespace vx {
namespace {

using testing::TempFolder;

TEST(UnixSocketClientTest, ConnectingFailsWithTheSystemsWordsWhenNoOneListens) {
  TempFolder folder;
  // A socket file that was bound once but has no listener refuses connections.
  const std::string stale = folder / "stale.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, stale.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);

  const auto refused = UnixSocketClient::connect(stale);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), SocketError::system("connect", ECONNREFUSED));
  EXPECT_EQ(refused.error().message(), "connect: Connection refused");

  const auto missing = UnixSocketClient::connect(folder / "missing.sock");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "connect: No such file or directory");
}

TEST(UnixSocketClientTest, DescribesEveryKindOfFailureInItsOwnWords) {
  EXPECT_EQ(describe(SocketError::system("read", ECONNRESET)), "read: Connection reset by peer");
  EXPECT_EQ(describe(SocketError::pathTooLong()), "Socket path is too long.");
  EXPECT_EQ(describe(MCPToolError(MCPErrorCode::failed, "Bridge reply without id.")),
            "Bridge reply without id.");
}

}  // namespace
}  // namespace vx
