#pragma once
// The application's end of the agent socket: accepts connections from processes of the same user
// and runs each request line through a handler, one request at a time per connection.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/Socket/PeerIdentity.h"
#include "mcp/Socket/SocketError.h"

namespace vx {

class UnixSocketServer {
 public:
  // Writes one reply line on the request's connection; safe from any thread. A reply that cannot
  // be written, or that comes after the connection has closed, is dropped. `hungUp` tells whether
  // the caller has closed its end (its client cancelled the call or went away), without waiting.
  struct Reply {
    std::function<void(const BridgeReply& reply)> write;
    std::function<bool()> hungUp;

    void operator()(const BridgeReply& reply) const { write(reply); }
  };
  // Runs one request to its end on the connection's thread (progress replies first, then one
  // result reply); the next request on the same connection waits for it.
  using Handler =
      std::function<void(const BridgeRequest& request, const PeerIdentity& peer, const Reply& reply)>;

  static constexpr int backlog = 16;
  // The socket file and its folder are private to the user.
  static constexpr mode_t socketMode = 0600;
  static constexpr mode_t folderMode = 0700;

  UnixSocketServer(std::filesystem::path path, Handler handler);
  // Stops accepting, ends the connections still open once their current request is done, and
  // waits for them; so it must not run on a thread that a handler waits for.
  ~UnixSocketServer();
  UnixSocketServer(const UnixSocketServer&) = delete;
  UnixSocketServer& operator=(const UnixSocketServer&) = delete;

  // Makes the folder (mode 0700), replaces whatever file is at the path unless a server answers
  // there, binds (mode 0600), listens and starts accepting. Fails with alreadyListening (the live
  // socket left alone), system("mkdir" | "chmod" | "socket" | "bind" | "listen", errno) or
  // pathTooLong, and then leaves nothing listening.
  std::expected<void, SocketError> start();
  // Stops accepting and removes the socket file; connections already open are served to their end.
  void stop();
  bool isListening() const { return fd_ >= 0; }

 private:
  struct Connections;

  void acceptLoop(int listening, std::stop_token stopping);

  std::filesystem::path path_;
  std::shared_ptr<Connections> connections_;
  int fd_ = -1;
  std::jthread acceptThread_;
};

}  // namespace vx
