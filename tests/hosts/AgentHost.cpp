// vexmara-agent-host: the application's end of the agent socket for the official client's tests —
// the real tool handler over the in-memory backend, listening where the bridge looks
// ($XDG_DATA_HOME/Vexmara/mcp.sock). It allows the clients named in its arguments, holds one project
// ("Demo", 12.5 s), writes that project's id as one line once it listens, and serves until its
// standard input ends.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "mcp/BridgeReply.h"
#include "mcp/Handler/MCPToolHandler.h"
#include "mcp/MCPSocketPath.h"
#include "mcp/Socket/UnixSocketServer.h"
#include "support/FakeBackend.h"

int main(int argc, char** argv) {
  using namespace vx;
  testing::SteppingClock clock;
  auto backend = std::make_unique<testing::FakeBackend>(clock);
  backend->allowed.clear();
  for (int i = 1; i < argc; ++i) backend->allowed.insert(argv[i]);
  const std::string projectID = backend->addProject("Demo", 12.5);
  MCPToolHandler handler(std::move(backend), clock);

  const auto path = MCPSocketPath::defaultPath();
  if (!path) {
    std::fprintf(stderr, "vexmara-agent-host: %s\n", std::string(MCPSocketPath::noFolderMessage).c_str());
    return 1;
  }
  UnixSocketServer server(*path, [&](const BridgeRequest& request, const PeerIdentity& peer,
                                     const UnixSocketServer::Reply& reply) {
    const auto progress = [&](double fraction, std::string_view message) {
      reply(BridgeReply::progress(request.id, fraction, std::string(message)));
    };
    reply(BridgeReply::result(request.id,
                              handler.call(request.tool, request.arguments, request.client, peer, progress)));
  });
  if (auto started = server.start(); !started) {
    std::fprintf(stderr, "vexmara-agent-host: %s\n", started.error().message().c_str());
    return 1;
  }
  std::printf("%s\n", projectID.c_str());
  std::fflush(stdout);
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
