#include "mcp/Socket/WriteAll.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "mcp/Socket/SocketTestSupport.h"

namespace vx {
namespace {

using testing::InterruptingSignal;
using testing::SocketPair;

TEST(WriteAllTest, InterruptedSendsGoOnFromTheFirstUnsentByte) {
  InterruptingSignal signal;
  SocketPair pair;
  const int small = 4096;
  ::setsockopt(pair.ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  std::string data(4 << 20, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);

  std::expected<void, SocketError> written;
  std::jthread writer([&] { written = writeAll(pair.ends[1], data); });
  std::string received;
  char block[16384];
  while (received.size() < data.size()) {
    InterruptingSignal::send(writer.native_handle());
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    const ssize_t n = ::read(pair.ends[0], block, sizeof block);
    ASSERT_GT(n, 0);
    received.append(block, static_cast<std::size_t>(n));
  }
  writer.join();
  EXPECT_TRUE(written.has_value()) << written.error().message();
  EXPECT_GT(InterruptingSignal::delivered(), 0);
  EXPECT_TRUE(received == data);
}

// Pieces gathered into one stream through a pipe or a socket that takes a little at a time: writes
// cut inside a piece and at its end go on where they stopped, empty pieces are passed over, and
// more pieces than one writev takes follow in order.
TEST(WriteAllTest, PiecesArriveWholeAndInOrderHoweverTheStreamSplitsThem) {
  std::string first(3 << 20, '\0');
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<char>(i * 13 + i / 509);
  std::vector<std::string> texts{first, "", "ab", std::string(100000, 'z') + "\n"};
  for (int i = 1; i <= 300; ++i) {
    texts.push_back(
        std::string(static_cast<std::size_t>(i % 7 == 0 ? 0 : i), static_cast<char>('A' + i % 26)));
  }
  const std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string whole;
  for (const std::string& text : texts) whole += text;

  for (const bool socket : {false, true}) {
    InterruptingSignal signal;
    int ends[2];
    ASSERT_EQ(socket ? ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : ::pipe(ends), 0);
    if (socket) {
      const int small = 4096;
      ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    }
    std::expected<void, SocketError> written;
    std::jthread writer(
        [&] { written = socket ? writeAll(ends[1], pieces) : writeAllToStream(ends[1], pieces); });
    std::string received;
    char block[7000];
    while (received.size() < whole.size()) {
      InterruptingSignal::send(writer.native_handle());
      const ssize_t n = ::read(ends[0], block, sizeof block);
      ASSERT_GT(n, 0);
      received.append(block, static_cast<std::size_t>(n));
    }
    writer.join();
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_TRUE(written.has_value()) << written.error().message();
    EXPECT_TRUE(received == whole) << (socket ? "socket" : "pipe");
  }
}

TEST(WriteAllTest, AClosedPeerFailsTheWriteInsteadOfRaisingSIGPIPE) {
  // The test process keeps SIGPIPE's default action, which would end it without MSG_NOSIGNAL.
  SocketPair pair;
  pair.closeEnd(0);
  const auto written = writeAll(pair.ends[1], "lost\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), SocketError::system("write", EPIPE));
  EXPECT_EQ(written.error().message(), "write: Broken pipe");
}

TEST(WriteAllTest, EmptyDataSendsNothing) {
  EXPECT_TRUE(writeAll(-1, ""));
  EXPECT_TRUE(writeAllToStream(-1, ""));
  EXPECT_TRUE(writeAllToStream(-1, std::vector<std::string_view>{"", ""}));
  EXPECT_TRUE(writeAll(-1, std::vector<std::string_view>{""}));
}

}  // namespace
}  // namespace vx
