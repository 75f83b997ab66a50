#pragma once
// Writing a whole buffer to a descriptor, however the system splits it.

#include <expected>
#include <span>
#include <string_view>

#include "mcp/Socket/SocketError.h"

namespace vx {

// Sends every byte to a connected socket with MSG_NOSIGNAL, so that a closed peer makes the send
// fail with EPIPE instead of raising SIGPIPE. Interrupted sends go on from the first unsent byte;
// other failures are system("write", errno).
std::expected<void, SocketError> writeAll(int fd, std::string_view data);
// The pieces one after the other in as few sends as the system takes (sendmsg), without joining
// them in a buffer first.
std::expected<void, SocketError> writeAll(int fd, std::span<const std::string_view> pieces);

// The same for a descriptor that is not a socket (a pipe, a terminal): write(2) in place of send.
// A closed pipe raises SIGPIPE here, so processes that use it ignore that signal.
std::expected<void, SocketError> writeAllToStream(int fd, std::string_view data);
// The pieces gathered in the same way (writev).
std::expected<void, SocketError> writeAllToStream(int fd, std::span<const std::string_view> pieces);

}  // namespace vx
