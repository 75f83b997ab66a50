#include "mcp/BridgeCaller.h"

#include <sys/socket.h>

#include <fmt/format.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "mcp/Socket/UnixSocketClient.h"
#include "mcp/ToolResult.h"

namespace vx {
namespace {

// A result the bridge makes itself (always writable: its texts are plain strings).
MCPToolCaller::ResultText textOf(const JSONValue& result) {
  MCPToolCaller::ResultText text;
  text.text = result.data().value_or("{}");
  text.size = text.text.size();
  return text;
}

MCPToolCaller::ResultText unreachable(std::string message) {
  return textOf(ToolResult::failure(MCPToolError(MCPErrorCode::appUnreachable, std::move(message))));
}

// Sleeps for `interval` unless the call is cancelled first; false when it was.
bool pause(std::chrono::milliseconds interval, const std::stop_token& cancelled) {
  std::mutex lock;
  std::condition_variable_any wake;
  std::unique_lock hold(lock);
  wake.wait_for(hold, cancelled, interval, [] { return false; });
  return !cancelled.stop_requested();
}

bool isForeign(const SocketError& error) { return error.kind == SocketError::Kind::foreignListener; }

}  // namespace

JSONValue BridgeCaller::call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                             const Progress& progress, std::stop_token cancelled) {
  const ResultText text = callText(tool, arguments, client, progress, std::move(cancelled));
  return JSONValue::parse(text.json()).value_or(JSONValue(JSONValue::Object{}));
}

MCPToolCaller::ResultText BridgeCaller::callText(const std::string& tool, const JSONValue& arguments,
                                                 const std::string& client, const Progress& progress,
                                                 std::stop_token cancelled) {
  auto connection = UnixSocketClient::connect(socket_);
  if (!connection && isForeign(connection.error())) return unreachable(connection.error().message());
  if (!connection) {
    // An application that cannot be started at all will not come up however long we wait; nor will
    // one that has ended as it started.
    std::unique_ptr<StartedApp> started;
    if (launchApp_) {
      auto launched = launchApp_();
      if (!launched) return unreachable(std::string(unreachableMessage));
      started = std::move(*launched);
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!connection && std::chrono::steady_clock::now() < deadline) {
      if (!pause(retryInterval, cancelled)) return unreachable(std::string(closedMidCallMessage));
      if (started) {
        if (auto failure = started->failure()) return unreachable(std::move(*failure));
      }
      connection = UnixSocketClient::connect(socket_);
      if (!connection && isForeign(connection.error())) return unreachable(connection.error().message());
    }
    if (!connection) return unreachable(std::string(unreachableMessage));
  }

  // Cancelling wakes the blocked read below: the shut-down socket reads as its end.
  const int fd = connection->fd();
  const std::stop_callback hangUp(cancelled, [fd] { ::shutdown(fd, SHUT_RDWR); });
  connection->reader().reuse(lines_.take());
  if (auto sent = connection->send(BridgeRequest{1, client, tool, arguments}); !sent) {
    return unreachable(describe(sent.error()));
  }
  for (;;) {
    auto reply = connection->readRelayedReply();
    if (!reply) return unreachable(describe(reply.error()));
    if (!*reply) return unreachable(std::string(closedMidCallMessage));
    BridgeReply::Relayed& relayed = **reply;
    if (!relayed.isResult) {
      progress(relayed.progress.fraction, relayed.progress.message);
      connection->reader().reuse(std::move(relayed.line));
      continue;
    }
    // Clients drop a result that is not an object as invalid and wait for their time-out. The
    // line has been checked whole, so a result that opens with a brace is one whole object.
    if (relayed.resultText().empty() || relayed.resultText().front() != '{') {
      lines_.give(std::move(relayed.line));
      return textOf(
          ToolResult::failure(MCPToolError(MCPErrorCode::failed, std::string(notAToolResultMessage))));
    }
    // The client would refuse the message and close, and the agent lose every later answer.
    if (relayed.resultSize > ToolResult::kMostBytes) {
      const std::size_t size = relayed.resultSize;
      lines_.give(std::move(relayed.line));
      return textOf(ToolResult::failure(MCPToolError(
          MCPErrorCode::failed,
          fmt::format("Vexmara's answer was {}, more than the {} an agent's client reads "
                      "at once.",
                      ToolResult::megabytes(size), ToolResult::megabytes(ToolResult::kMostBytes)))));
    }
    ResultText text;
    text.begin = relayed.resultBegin;
    text.size = relayed.resultSize;
    text.text = std::move(relayed.line);
    return text;
  }
}

void BridgeCaller::recycle(ResultText sent) { lines_.give(std::move(sent.text)); }

}  // namespace vx
