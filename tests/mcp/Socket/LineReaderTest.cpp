#include "mcp/Socket/LineReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "mcp/Socket/SocketTestSupport.h"
#include "mcp/Socket/WriteAll.h"

namespace vx {
namespace {

using testing::InterruptingSignal;
using testing::SocketPair;

std::vector<std::optional<std::string>> readAll(int fd) {
  LineReader reader(fd);
  std::vector<std::optional<std::string>> lines;
  for (;;) {
    auto line = reader.next();
    EXPECT_TRUE(line.has_value()) << line.error().message();
    if (!line) break;
    lines.push_back(*line);
    if (!*line) break;
  }
  return lines;
}

TEST(LineReaderTest, SplitsLinesKeepsCarriageReturnsAndDropsAnUnfinishedTail) {
  SocketPair pair;
  ASSERT_TRUE(writeAll(pair.ends[1], "one\n\ntwo\r\n{}\nunfinished"));
  pair.closeEnd(1);
  const std::vector<std::optional<std::string>> expected{"one", "", "two\r", "{}", std::nullopt};
  EXPECT_EQ(readAll(pair.ends[0]), expected);
}

TEST(LineReaderTest, AssemblesLongLinesAcrossReads) {
  // A line several reads long, and one that ends exactly where the buffer ends.
  SocketPair pair;
  const std::string big(200 * 1024, 'x');
  const std::string exact(LineReader::readBytes - 1, 'y');
  std::jthread writer([&] {
    (void)writeAll(pair.ends[1], big + "\n" + exact + "\nlast\n");
    pair.closeEnd(1);
  });
  const auto lines = readAll(pair.ends[0]);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], big);
  EXPECT_EQ(lines[1], exact);
  EXPECT_EQ(lines[2], "last");
  EXPECT_EQ(lines[3], std::nullopt);
}

// Room handed to the reader takes the bytes read ahead along, and the next line that ends what has
// been read comes back in that room rather than in fresh memory.
TEST(LineReaderTest, RoomHandedBackKeepsWhatWasReadAheadAndCarriesTheNextLine) {
  SocketPair pair;
  LineReader reader(pair.ends[0]);
  ASSERT_TRUE(writeAll(pair.ends[1], "one\ntw"));
  EXPECT_EQ(reader.next().value(), std::optional<std::string>("one"));

  std::string room = "left over";
  room.reserve(1 << 20);
  const char* storage = room.data();
  reader.reuse(std::move(room));
  ASSERT_TRUE(writeAll(pair.ends[1], "o\nthree\n"));
  EXPECT_EQ(reader.next().value(), std::optional<std::string>("two"));
  auto three = reader.next();
  ASSERT_TRUE(three && *three);
  EXPECT_EQ(**three, "three");
  EXPECT_EQ((*three)->data(), storage);

  // Room smaller than the reader's own is not taken.
  reader.reuse(std::move(**three));
  reader.reuse(std::string("tiny"));
  ASSERT_TRUE(writeAll(pair.ends[1], "four\n"));
  const auto four = reader.next();
  ASSERT_TRUE(four && *four);
  EXPECT_EQ((*four)->data(), storage);
}

TEST(LineReaderTest, ALineBeyondTheCapFailsWithoutWaitingForItsEnd) {
  SocketPair pair;
  std::jthread writer([&] {
    (void)writeAll(pair.ends[1], std::string(LineReader::maxLineBytes + 1, 'z'));
    // The line feed never comes; the reader must give up on its own.
  });
  LineReader reader(pair.ends[0]);
  const auto line = reader.next();
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(line.error(), SocketError::lineTooLong());
  pair.closeEnd(0);
}

TEST(LineReaderTest, AfterALineBeyondTheCapTheRestOfItIsDroppedAndReadingGoesOn) {
  SocketPair pair;
  std::jthread writer([&] {
    (void)writeAll(pair.ends[1], std::string(LineReader::maxLineBytes + 300000, 'z') + "\nnext\n");
    pair.closeEnd(1);
  });
  LineReader reader(pair.ends[0]);
  const auto refused = reader.next();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), SocketError::lineTooLong());
  const auto next = reader.next();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, std::optional<std::string>("next"));
  const auto end = reader.next();
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, std::nullopt);
}

TEST(LineReaderTest, ALineOfExactlyTheCapIsAccepted) {
  SocketPair pair;
  std::string line(LineReader::maxLineBytes, 'z');
  line.push_back('\n');
  std::jthread writer([&] { (void)writeAll(pair.ends[1], line); });
  LineReader reader(pair.ends[0]);
  const auto received = reader.next();
  ASSERT_TRUE(received.has_value()) << received.error().message();
  ASSERT_TRUE(*received);
  EXPECT_EQ((*received)->size(), LineReader::maxLineBytes);
}

TEST(LineReaderTest, RepeatsReadsInterruptedBySignals) {
  InterruptingSignal signal;
  SocketPair pair;
  std::optional<std::string> received;
  std::jthread reader([&] {
    LineReader lines(pair.ends[0]);
    auto line = lines.next();
    EXPECT_TRUE(line.has_value()) << line.error().message();
    if (line) received = *line;
  });
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    InterruptingSignal::send(reader.native_handle());
  }
  ASSERT_TRUE(writeAll(pair.ends[1], "after the signals\n"));
  reader.join();
  EXPECT_GT(InterruptingSignal::delivered(), 0);
  EXPECT_EQ(received, "after the signals");
}

TEST(LineReaderTest, AReadFailureIsReportedAsRead) {
  LineReader reader(-1);
  const auto line = reader.next();
  ASSERT_FALSE(line.has_value());
  EXPECT_EQ(line.error(), SocketError::system("read", EBADF));
  EXPECT_EQ(line.error().message(), "read: Bad file descriptor");
}

}  // namespace
}  // namespace vx
