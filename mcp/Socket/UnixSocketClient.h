#pragma once
// The connecting end of the agent socket: one connection carries one tool call.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/JSONError.h"
#include "mcp/MCPToolError.h"
#include "mcp/Socket/LineReader.h"
#include "mcp/Socket/SocketError.h"

namespace vx {

// What can fail while talking to the application: the socket itself, a request that cannot be
// written, or a reply line that does not read.
using BridgeTalkError = std::variant<SocketError, JSONError, MCPToolError>;
std::string describe(const BridgeTalkError& error);

class UnixSocketClient {
 public:
  // socket(AF_UNIX, SOCK_STREAM) and connect; the descriptor is closed again when connecting fails.
  // A listener that runs as another user is foreignListener: nothing is sent to it.
  static std::expected<UnixSocketClient, SocketError> connect(const std::filesystem::path& path);

  UnixSocketClient(UnixSocketClient&& other) noexcept;
  UnixSocketClient& operator=(UnixSocketClient&& other) noexcept;
  ~UnixSocketClient() { close(); }

  // Writes the request's line with writeAll.
  std::expected<void, BridgeTalkError> send(const BridgeRequest& request);
  // The next reply; nothing at the end of the stream.
  std::expected<std::optional<BridgeReply>, BridgeTalkError> readReply();
  // The same, with a result left as text (BridgeReply::relayedFromLine).
  std::expected<std::optional<BridgeReply::Relayed>, BridgeTalkError> readRelayedReply();
  void close();

  int fd() const { return fd_; }
  LineReader& reader() { return reader_; }

 private:
  explicit UnixSocketClient(int fd) : fd_(fd), reader_(fd) {}

  int fd_;
  LineReader reader_;
};

}  // namespace vx
