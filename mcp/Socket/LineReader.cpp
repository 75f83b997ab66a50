#include "mcp/Socket/LineReader.h"

#include "core/Util/LargeMemory.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vx {

void LineReader::reuse(std::string room) {
  if (room.capacity() <= buffer_.capacity()) return;
  room.assign(buffer_, start_);
  scanned_ -= start_;
  start_ = 0;
  buffer_ = std::move(room);
}

std::expected<std::optional<std::string>, SocketError> LineReader::next() {
  for (;;) {
    const char* begin = buffer_.data();
    const void* feed = std::memchr(begin + scanned_, '\n', buffer_.size() - scanned_);
    if (feed != nullptr) {
      const std::size_t end = static_cast<const char*>(feed) - begin;
      if (skipping_ || end - start_ > maxLineBytes) {
        // The refused line ends here; the next call goes on after it.
        const bool refusedNow = !skipping_;
        skipping_ = false;
        start_ = scanned_ = end + 1;
        if (refusedNow) return std::unexpected(SocketError::lineTooLong());
        continue;
      }
      std::string line;
      if (end + 1 == buffer_.size()) {
        // The common case of a line that ends what has been read: hand the buffer over with it
        // rather than copy a large line into fresh memory; lines returned before it make room.
        buffer_.erase(0, start_);
        line = std::move(buffer_);
        line.pop_back();
        buffer_.clear();
        start_ = scanned_ = 0;
      } else {
        line.assign(begin + start_, end - start_);
        start_ = scanned_ = end + 1;
      }
      return line;
    }
    if (skipping_ || buffer_.size() - start_ > maxLineBytes) {
      // Nothing of an over-long line is kept while its end is looked for.
      buffer_.clear();
      start_ = scanned_ = 0;
      if (!skipping_) {
        skipping_ = true;
        return std::unexpected(SocketError::lineTooLong());
      }
    }

    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    scanned_ = buffer_.size();
    const std::size_t filled = buffer_.size();
    // A long line is read in blocks that grow with it, into room that is not cleared first.
    const std::size_t want = std::clamp(filled, readBytes, maxReadBytes);
    if (filled + want > buffer_.capacity()) {
      reserveLargeText(buffer_, filled + want > largeLineBytes
                                    ? largeLineRoom
                                    : std::max(2 * buffer_.capacity(), filled + want));
    }
    ssize_t received = 0;
    int error = 0;
    buffer_.resize_and_overwrite(filled + want, [&](char* data, std::size_t) {
      do {
        received = ::read(fd_, data + filled, want);
      } while (received < 0 && errno == EINTR);
      error = errno;
      return filled + (received > 0 ? static_cast<std::size_t>(received) : 0);
    });
    if (received < 0) return std::unexpected(SocketError::system("read", error));
    if (received == 0) {
      buffer_.clear();
      scanned_ = 0;
      return std::nullopt;
    }
  }
}

}  // namespace vx
