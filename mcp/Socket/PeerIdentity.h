#pragma once
// Who is on the other end of an accepted connection, so that consent can be bound to it.

#include <sys/types.h>

#include <expected>
#include <string>

#include "mcp/Socket/SocketError.h"

namespace vx {

struct PeerIdentity {
  pid_t pid = 0;
  uid_t uid = 0;
  // The executable of the peer's parent process: for a bridge, the agent host that started it.
  // Empty when the system would not tell (the parent has gone, or its link is unreadable).
  std::string parentExecutable;

  bool operator==(const PeerIdentity&) const = default;

  // From SO_PEERCRED, as the peer was when it connected; system("getsockopt", errno) on failure.
  static std::expected<PeerIdentity, SocketError> ofConnection(int fd);
};

}  // namespace vx
