#include "mcp/BridgeCaller.h"

#include <optional>
#include <thread>

#include "mcp/Socket/UnixSocketClient.h"
#include "mcp/ToolResult.h"

namespace vx {
namespace {

JSONValue unreachable(std::string message) {
  return ToolResult::failure(MCPToolError(MCPErrorCode::appUnreachable, std::move(message)));
}

}  // namespace

JSONValue BridgeCaller::call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                             const Progress& progress) {
  auto connection = UnixSocketClient::connect(socket_);
  if (!connection) {
    if (launchApp_) launchApp_();
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!connection && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(retryInterval);
      connection = UnixSocketClient::connect(socket_);
    }
    if (!connection) return unreachable(std::string(unreachableMessage));
  }

  if (auto sent = connection->send(BridgeRequest{1, client, tool, arguments}); !sent) {
    return unreachable(describe(sent.error()));
  }
  for (;;) {
    auto reply = connection->readReply();
    if (!reply) return unreachable(describe(reply.error()));
    if (!*reply) return unreachable(std::string(closedMidCallMessage));
    if (const auto* report = (*reply)->asProgress()) {
      progress(report->fraction, report->message);
    } else {
      return std::move((*reply)->asResult()->result);
    }
  }
}

}  // namespace vx
