#pragma once

#include <string>

namespace vx {

// The failure of a socket operation of the agent protocol.
struct SocketError {
  enum class Kind {
    // A system call failed: `call` names it ("socket", "bind", "listen", "connect", "read",
    // "write", "mkdir", "chmod", "getsockopt"), `code` holds its errno.
    system,
    pathTooLong,
    // A peer sent more than LineReader::maxLineBytes without a line feed.
    lineTooLong,
    // The process listening on the socket runs as another user.
    foreignListener,
    // A server already answers on the socket path.
    alreadyListening,
  };

  Kind kind = Kind::system;
  std::string call;
  int code = 0;

  static SocketError system(std::string call, int code);
  static SocketError pathTooLong();
  static SocketError lineTooLong();
  static SocketError foreignListener();
  static SocketError alreadyListening();

  // "connect: Connection refused", "Socket path is too long."
  std::string message() const;

  bool operator==(const SocketError&) const = default;
};

}  // namespace vx
