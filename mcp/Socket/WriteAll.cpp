#include "mcp/Socket/WriteAll.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vx {
namespace {

template <typename Write>
std::expected<void, SocketError> writeLoop(std::string_view data, Write write) {
  while (!data.empty()) {
    const ssize_t sent = write(data);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::system("write", errno));
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
  return {};
}

}  // namespace

std::expected<void, SocketError> writeAll(int fd, std::string_view data) {
  return writeLoop(
      data, [fd](std::string_view rest) { return ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL); });
}

std::expected<void, SocketError> writeAllToStream(int fd, std::string_view data) {
  return writeLoop(data, [fd](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

}  // namespace vx
