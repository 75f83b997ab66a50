#include "mcp/Socket/WriteAll.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace vx {
namespace {

// Pieces handed to one writev; the system takes up to IOV_MAX (1024), a message has a handful.
constexpr std::size_t gatherMax = 64;

template <typename Write>
std::expected<void, SocketError> gatherLoop(std::span<const std::string_view> pieces, Write write) {
  // The first piece not yet written whole, and how much of it went out.
  std::size_t next = 0;
  std::size_t done = 0;
  while (next < pieces.size()) {
    std::array<iovec, gatherMax> gather;
    std::size_t count = 0;
    for (std::size_t i = next; i < pieces.size() && count < gather.size(); ++i) {
      const std::string_view piece = i == next ? pieces[i].substr(done) : pieces[i];
      if (!piece.empty()) gather[count++] = {const_cast<char*>(piece.data()), piece.size()};
    }
    if (count == 0) return {};
    const ssize_t sent = write(gather.data(), count);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::system("write", errno));
    }
    done += static_cast<std::size_t>(sent);
    while (next < pieces.size() && done >= pieces[next].size()) done -= pieces[next++].size();
  }
  return {};
}

}  // namespace

std::expected<void, SocketError> writeAll(int fd, std::span<const std::string_view> pieces) {
  return gatherLoop(pieces, [fd](iovec* gather, std::size_t count) {
    msghdr message{};
    message.msg_iov = gather;
    message.msg_iovlen = count;
    return ::sendmsg(fd, &message, MSG_NOSIGNAL);
  });
}

std::expected<void, SocketError> writeAllToStream(int fd, std::span<const std::string_view> pieces) {
  return gatherLoop(pieces, [fd](iovec* gather, std::size_t count) {
    return ::writev(fd, gather, static_cast<int>(count));
  });
}

// A single buffer is one piece of the gathered writes.
std::expected<void, SocketError> writeAll(int fd, std::string_view data) {
  return writeAll(fd, std::span<const std::string_view>(&data, 1));
}

std::expected<void, SocketError> writeAllToStream(int fd, std::string_view data) {
  return writeAllToStream(fd, std::span<const std::string_view>(&data, 1));
}

}  // namespace vx
