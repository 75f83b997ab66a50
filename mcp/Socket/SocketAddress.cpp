#include "mcp/Socket/SocketAddress.h"

#include <sys/socket.h>

#include <cstring>

namespace vx::SocketAddress {

std::expected<sockaddr_un, SocketError> make(std::string_view path) {
  if (path.size() > maxPathBytes) return std::unexpected(SocketError::pathTooLong());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

}  // namespace vx::SocketAddress
