#include "mcp/Socket/SocketError.h"

#include <system_error>
#include <utility>

namespace vx {

SocketError SocketError::system(std::string call, int code) {
  return SocketError{Kind::system, std::move(call), code};
}

SocketError SocketError::pathTooLong() { return SocketError{Kind::pathTooLong, {}, 0}; }

SocketError SocketError::lineTooLong() { return SocketError{Kind::lineTooLong, {}, 0}; }

SocketError SocketError::foreignListener() { return SocketError{Kind::foreignListener, {}, 0}; }

SocketError SocketError::alreadyListening() { return SocketError{Kind::alreadyListening, {}, 0}; }

std::string SocketError::message() const {
  switch (kind) {
    case Kind::system:
      // std::system_category is thread-safe where strerror is not.
      return call + ": " + std::system_category().message(code);
    case Kind::pathTooLong:
      return "Socket path is too long.";
    case Kind::lineTooLong:
      return "Message line is longer than 64 MiB.";
    case Kind::foreignListener:
      return "The program listening on Vexmara's socket belongs to another user, so nothing was sent to it.";
    case Kind::alreadyListening:
      return "Another Vexmara is already running and listening for agents.";
  }
  return {};
}

}  // namespace vx
