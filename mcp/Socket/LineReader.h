#pragma once
// Splits what arrives on a descriptor into lines ended by a line feed.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "mcp/Socket/SocketError.h"

namespace vx {

class LineReader {
 public:
  // A peer that sends more than this without a line feed is cut off: the biggest honest line,
  // a tool result with a full-size screenshot, stays well below it.
  static constexpr std::size_t maxLineBytes = std::size_t{64} << 20;
  static constexpr std::size_t readBytes = 65536;
  static constexpr std::size_t maxReadBytes = std::size_t{4} << 20;
  // A line that outgrows this gets room for the longest line at once. Room never written costs no
  // memory, while each doubling would copy the line into fresh memory once more.
  static constexpr std::size_t largeLineBytes = std::size_t{1} << 20;
  static constexpr std::size_t largeLineRoom = maxLineBytes + maxReadBytes;

  // The descriptor stays the caller's; the reader never closes it.
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its line feed (a carriage return before it stays); nothing at the end of
  // the stream, when bytes after the last line feed are dropped. Reads interrupted by a signal are
  // repeated; other read failures are system("read", errno); a line beyond maxLineBytes is
  // lineTooLong, and the next call skips the rest of that line and goes on after it.
  std::expected<std::optional<std::string>, SocketError> next();

  // Reads on into `room`'s storage when it has more than the reader's own; its text is dropped,
  // bytes already read and not yet returned are kept. For a line that next() returned once the
  // caller is done with it (the line usually took the reader's storage along), or for a buffer kept
  // from an earlier connection.
  void reuse(std::string room);

 private:
  int fd_;
  std::string buffer_;
  // Bytes before start_ were returned already; bytes before scanned_ hold no line feed.
  std::size_t start_ = 0;
  std::size_t scanned_ = 0;
  // The rest of a refused line is being dropped.
  bool skipping_ = false;
};

}  // namespace vx
