#pragma once
// The application's end of the agent bridge: the socket the bridge connects to, and the one tool
// handler that every connection's requests go through. Each request runs on its connection's
// thread, where the handler's gates and queues may wait, so a waiting call never holds the main
// thread; the backend does its work on the main thread. Progress goes back coalesced
// (ProgressCoalescer), and the result is always the request's last reply.

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"
#include "mcp/Socket/PeerIdentity.h"

namespace vx {

class Clock;
class MainQueue;
class MCPBackend;
class MCPToolHandler;
class UnixSocketServer;

class MCPHost {
 public:
  using BackendMaker = std::function<std::unique_ptr<MCPBackend>()>;
  using Reply = std::function<void(const BridgeReply&)>;
  // Whether the caller of the request has gone (cancelled the call, or its client went away).
  using HungUp = std::function<bool()>;

  // The line written to the system log when the socket cannot be opened, before the reason.
  static constexpr std::string_view kSocketFailure = "Vexmara MCP: couldn't open the socket: ";

  // The one host of the application, on the default socket path.
  static MCPHost& shared();

  // A host on `socketPath` (absent: no usable folder, reported at start()); the backend is made by
  // `makeBackend` on the first request. `clock` times the progress coalescing and outlives the host.
  MCPHost(std::optional<std::filesystem::path> socketPath, BackendMaker makeBackend, const Clock& clock);
  ~MCPHost();
  MCPHost(const MCPHost&) = delete;
  MCPHost& operator=(const MCPHost&) = delete;

  // Sets how the backend is made, before the first request (the application sets it at launch).
  void setBackendMaker(BackendMaker makeBackend);

  // Opens the socket and starts serving, once: later calls do nothing. A socket that cannot be
  // opened gives one system-log line and nothing else. Without a backend maker nothing is opened.
  void start();
  bool isListening() const;

  // The end of serving, at quit, on the main thread before the model and `mainQueue` go: stops
  // accepting, releases every call waiting for `mainQueue` (its answer "Vexmara is quitting."),
  // answers requests still arriving on open connections the same way, waits for the connection
  // threads, and lets the backend go. Later start() calls open nothing.
  void stop(const MainQueue& mainQueue);

  // One request to its end: coalesced progress replies, then the result reply (for the server, and
  // tests without a socket).
  void handle(const BridgeRequest& request, const PeerIdentity& peer, const Reply& reply,
              const HungUp& hungUp = {});

 private:
  MCPToolHandler& handler();

  std::optional<std::filesystem::path> socketPath_;
  BackendMaker makeBackend_;
  const Clock& clock_;
  std::unique_ptr<UnixSocketServer> server_;
  std::mutex handlerMutex_;
  std::unique_ptr<MCPToolHandler> handler_;
  std::atomic<bool> stopped_ = false;
  // The requests between their start and their result reply; stop() waits for none to be left
  // before the server closes the connections.
  std::mutex inFlightMutex_;
  std::condition_variable inFlightChanged_;
  int inFlight_ = 0;
};

}  // namespace vx
