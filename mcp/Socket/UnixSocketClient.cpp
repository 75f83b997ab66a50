#include "mcp/Socket/UnixSocketClient.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "mcp/Socket/PeerIdentity.h"
#include "mcp/Socket/SocketAddress.h"
#include "mcp/Socket/WriteAll.h"

namespace vx {

std::string describe(const BridgeTalkError& error) {
  struct Describe {
    std::string operator()(const SocketError& e) const { return e.message(); }
    std::string operator()(const JSONError& e) const { return e.message(); }
    std::string operator()(const MCPToolError& e) const { return e.message; }
  };
  return std::visit(Describe{}, error);
}

std::expected<UnixSocketClient, SocketError> UnixSocketClient::connect(const std::filesystem::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(SocketError::system("socket", errno));
  const auto address = SocketAddress::make(path.native());
  if (!address) {
    ::close(fd);
    return std::unexpected(address.error());
  }
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(SocketError::system("connect", error));
  }
  // Whoever can bind the path is not necessarily the user's own application: a request carries
  // the agent's arguments, so it goes only to a listener of this same user.
  const auto listener = PeerIdentity::ofConnection(fd);
  if (!listener || listener->uid != ::getuid()) {
    ::close(fd);
    return std::unexpected(listener ? SocketError::foreignListener() : listener.error());
  }
  return UnixSocketClient(fd);
}

UnixSocketClient::UnixSocketClient(UnixSocketClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), reader_(std::move(other.reader_)) {}

UnixSocketClient& UnixSocketClient::operator=(UnixSocketClient&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    reader_ = std::move(other.reader_);
  }
  return *this;
}

std::expected<void, BridgeTalkError> UnixSocketClient::send(const BridgeRequest& request) {
  const auto line = request.line();
  if (!line) return std::unexpected(line.error());
  if (auto written = writeAll(fd_, *line); !written) return std::unexpected(written.error());
  return {};
}

std::expected<std::optional<BridgeReply>, BridgeTalkError> UnixSocketClient::readReply() {
  auto line = reader_.next();
  if (!line) return std::unexpected(line.error());
  if (!*line) return std::nullopt;
  auto reply = BridgeReply::fromLine(**line);
  if (!reply) return std::unexpected(reply.error());
  return std::move(*reply);
}

std::expected<std::optional<BridgeReply::Relayed>, BridgeTalkError> UnixSocketClient::readRelayedReply() {
  auto line = reader_.next();
  if (!line) return std::unexpected(line.error());
  if (!*line) return std::nullopt;
  auto reply = BridgeReply::relayedFromLine(std::move(**line));
  if (!reply) return std::unexpected(reply.error());
  return std::move(*reply);
}

void UnixSocketClient::close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace vx
