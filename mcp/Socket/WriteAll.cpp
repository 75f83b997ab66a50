#include "mcp/Socket/WriteAll.h"

#include <sys/socket.h>
#include <sys/uio.h>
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

std::expected<void, SocketError> writeAllToStream(int fd, std::string_view data, std::string_view more) {
  while (!data.empty()) {
    iovec pieces[2] = {{const_cast<char*>(data.data()), data.size()}, {const_cast<char*>(more.data()), more.size()}};
    const ssize_t sent = ::writev(fd, pieces, more.empty() ? 1 : 2);
    if (sent < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(SocketError::system("write", errno));
    }
    const auto written = static_cast<std::size_t>(sent);
    if (written < data.size()) {
      data.remove_prefix(written);
    } else {
      more.remove_prefix(written - data.size());
      data = {};
    }
  }
  return writeAllToStream(fd, more);
}

}  // namespace vx
