#include "app/Agent/MCPHost.h"

#include <syslog.h>

#include "app/Agent/MCPHostQuit.h"
#include "app/Agent/ProgressCoalescer.h"
#include "mcp/Handler/MCPBackend.h"
#include "mcp/Handler/MCPToolHandler.h"
#include "mcp/MCPSocketPath.h"
#include "mcp/Socket/UnixSocketServer.h"
#include "mcp/ToolResult.h"
#include "platform/dispatch/Clock.h"

namespace vx {

namespace {
const Clock& monotonicClockForHost() {
  static const MonotonicClock clock;
  return clock;
}
}  // namespace

MCPHost& MCPHost::shared() {
  static MCPHost host(MCPSocketPath::defaultPath(), nullptr, monotonicClockForHost());
  return host;
}

MCPHost::MCPHost(std::optional<std::filesystem::path> socketPath, BackendMaker makeBackend,
                 const Clock& clock)
    : socketPath_(std::move(socketPath)), makeBackend_(std::move(makeBackend)), clock_(clock) {}

// The server goes first: it waits for the requests still running, which use the handler.
MCPHost::~MCPHost() { server_.reset(); }

void MCPHost::setBackendMaker(BackendMaker makeBackend) { makeBackend_ = std::move(makeBackend); }

bool MCPHost::isListening() const { return server_ && server_->isListening(); }

void MCPHost::start() {
  if (server_ || !makeBackend_ || stopped_) return;
  const auto fail = [](const std::string& reason) {
    // A copy goes to standard error, where a user who started the application from a terminal sees it.
    openlog("vexmara", LOG_PERROR, LOG_USER);
    syslog(LOG_ERR, "%s%s", std::string(kSocketFailure).c_str(), reason.c_str());
    closelog();
  };
  if (!socketPath_) return fail(std::string(MCPSocketPath::noFolderMessage));
  auto server = std::make_unique<UnixSocketServer>(
      *socketPath_,
      [this](const BridgeRequest& request, const PeerIdentity& peer, const UnixSocketServer::Reply& reply) {
        handle(request, peer, reply, reply.hungUp);
      });
  if (auto started = server->start(); !started) return fail(started.error().message());
  server_ = std::move(server);
}

void MCPHost::stop(const MainQueue& mainQueue) {
  stopped_ = true;
  MCPHostQuit::release(mainQueue);
  if (server_) server_->stop();
  // Each request still running answers (released, it answers at once) before the server closes
  // the connections and waits for their threads.
  {
    std::unique_lock hold(inFlightMutex_);
    inFlightChanged_.wait(hold, [&] { return inFlight_ == 0; });
  }
  server_.reset();
  std::unique_ptr<MCPToolHandler> handler;
  {
    std::scoped_lock hold(handlerMutex_);
    handler = std::move(handler_);
    makeBackend_ = nullptr;
  }
  handler.reset();
  MCPHostQuit::forget(mainQueue);
}

MCPToolHandler& MCPHost::handler() {
  std::scoped_lock hold(handlerMutex_);
  if (!handler_) handler_ = std::make_unique<MCPToolHandler>(makeBackend_(), clock_);
  return *handler_;
}

void MCPHost::handle(const BridgeRequest& request, const PeerIdentity& peer, const Reply& reply,
                     const HungUp& hungUp) {
  // Reports come from whatever thread the job runs on; one at a time reaches the coalescer.
  ProgressCoalescer coalescer(clock_);
  std::mutex progressMutex;
  const std::int64_t id = request.id;
  {
    std::scoped_lock hold(inFlightMutex_);
    ++inFlight_;
  }
  struct InFlightEnd {
    MCPHost& host;
    ~InFlightEnd() {
      std::scoped_lock hold(host.inFlightMutex_);
      --host.inFlight_;
      host.inFlightChanged_.notify_all();
    }
  } inFlightEnd{*this};
  if (stopped_) {
    reply(BridgeReply::result(
        id, ToolResult::failure(MCPToolError(MCPErrorCode::failed, std::string(MCPHostQuit::kQuitting)))));
    return;
  }
  JSONValue result = handler().call(request.tool, request.arguments, request.client, peer,
                                    [&](double fraction, std::string_view message) {
                                      std::scoped_lock hold(progressMutex);
                                      if (!coalescer.admit(fraction, message)) return;
                                      reply(BridgeReply::progress(id, fraction, std::string(message)));
                                    },
                                    hungUp);
  // A report still being written goes before the result.
  std::scoped_lock hold(progressMutex);
  reply(BridgeReply::result(id, std::move(result)));
}

}  // namespace vx
