#pragma once
// The server end of one MCP conversation (JSON-RPC 2.0, one message per line): answers the
// handshake, ping and tools/list itself and hands every tools/call to an MCPToolCaller.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolCaller.h"
#include "mcp/TurnHolder.h"
#include "mcp/Turnstile.h"

namespace vx {

class MCPSession {
 public:
  static constexpr std::string_view protocolVersion = "2025-06-18";
  static constexpr std::string_view serverName = "vexmara";
  static constexpr std::string_view defaultClientName = "MCP client";
  // Reads beyond this many at once are refused at once rather than given a thread each.
  static constexpr std::size_t maxCallsInFlight = 32;
  // Changes sent without waiting queue in the order sent, up to this many; one beyond is refused.
  static constexpr std::size_t maxChangesInFlight = 64;

  // Writes one outgoing message, its pieces joined in order: compact JSON without a line end (the
  // owner adds it). A large tool result is one piece as the caller received it, so that it is not
  // copied into the message. Called from the receiving thread and from tool-call threads, so it
  // must be safe to call concurrently and must write each message whole.
  using Send = std::function<void(std::span<const std::string_view> pieces)>;

  // `caller` must outlive the session.
  MCPSession(std::string version, MCPToolCaller& caller, Send send);
  // Waits for the tool calls still running. A process that abandons its calls exits without
  // destroying the session.
  ~MCPSession();
  MCPSession(const MCPSession&) = delete;
  MCPSession& operator=(const MCPSession&) = delete;

  // Handles one incoming line (without its line end). Returns once the message is answered,
  // except for tools/call, which returns as soon as the call has started on a thread of its own;
  // its result is sent when the tool returns, so results arrive in the order calls finish. The
  // changes among the calls (SessionOrder) go to the application one at a time, in the order they
  // were received, each once the one before has been answered; a change waiting for its turn says
  // each second what it waits for. Calls to receive must not overlap.
  void receive(std::string_view data);
  // Answers a line that could not be read whole (longer than the reader takes) with the parse error.
  void refuseLine() const;

  // The name from the last initialize that carried a non-empty one.
  std::string clientName() const;

 private:
  struct RunningCall {
    JSONValue id;
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> finished;
    bool isChange = false;
  };
  // The changes of one lane, in the order received, and the one being applied.
  struct Lane {
    Turnstile turn;
    TurnHolder holder;
  };

  void reply(const JSONValue& id, const JSONValue& result) const;
  void replyError(const JSONValue& id, int code, std::string_view message) const;
  void initialize(const JSONValue& request);
  void startCall(const JSONValue& id, const JSONValue& request);
  void cancel(const JSONValue& notification);
  // Waits on the call's own thread until `ticket` holds the lane's turn, telling the client each
  // whole second what it waits for; false when the call was cancelled meanwhile.
  static bool waitForTurn(Lane& lane, Turnstile::Ticket ticket, const MCPToolCaller::Progress& progress,
                          std::stop_token cancelled);
  void joinFinishedCalls();

  std::string version_;
  MCPToolCaller& caller_;
  Send send_;
  mutable std::mutex clientNameMutex_;
  std::string clientName_{defaultClientName};
  // Before the calls, so that a call still waiting in one at the end gives up before it goes.
  Lane projectLane_;
  Lane uiLane_;
  std::vector<RunningCall> calls_;
};

}  // namespace vx
