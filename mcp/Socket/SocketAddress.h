#pragma once
// The local-socket address of a socket file.

#include <sys/un.h>

#include <expected>
#include <string_view>

#include "mcp/Socket/SocketError.h"

namespace vx::SocketAddress {

// The longest path that fits sun_path with its terminating zero byte (107 bytes on Linux).
inline constexpr std::size_t maxPathBytes = sizeof(sockaddr_un::sun_path) - 1;

// AF_UNIX with the path's bytes, zero-terminated and zero-filled; pathTooLong beyond maxPathBytes.
// Pass sizeof(sockaddr_un) as the address length.
std::expected<sockaddr_un, SocketError> make(std::string_view path);

}  // namespace vx::SocketAddress
