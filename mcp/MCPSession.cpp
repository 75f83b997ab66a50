#include "mcp/MCPSession.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "mcp/MCPToolCatalog.h"
#include "mcp/SessionOrder.h"
#include "mcp/ToolResult.h"

namespace vx {

namespace {

constexpr std::string_view kInstructions =
    "Vexmara records real software on this computer and turns it into a polished demo. Typical flow: "
    "list_sources → record_for → get_project → edit_project / run_action → render_frame to check → export.";

constexpr int kParseError = -32700;
const std::string kTooDeep =
    fmt::format("The arguments nest more than {} levels deep. Send them flatter.", JSONValue::kMaxDepth);
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The progress values sent for one call's token. A client is owed a value above the last one with
// every report, but a call reports 0 each second while it waits for its turn and may start its own
// progress at 0 again; such a report keeps its message and goes out a step above the last value.
class ProgressSequence {
 public:
  // The value to send for `fraction`, or nothing for a fraction that cannot be written.
  std::optional<double> next(double fraction) {
    if (!std::isfinite(fraction)) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (last_ && fraction <= *last_) fraction = *last_ + kStep;
    last_ = fraction;
    return fraction;
  }

 private:
  // Small enough that a client showing whole percents shows no change.
  static constexpr double kStep = 1e-6;
  std::mutex mutex_;
  std::optional<double> last_;
};

// Sends a message the session wrote itself; one that cannot be written is dropped.
void sendMessage(const MCPSession::Send& send, const JSONValue& message) {
  if (const auto text = message.data()) {
    const std::string_view whole = *text;
    send({&whole, 1});
  }
}

// Sends the answer to a call with the result's text placed as it stands: the bytes the writer makes
// for {"jsonrpc", "id", "result"} (keys sorted, no white space), without reading the result into a
// tree or copying it.
// "Couldn't start the tool call: Resource temporarily unavailable."
std::string startFailedMessage(const std::exception& error) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&error))
    return "Couldn't start the tool call: " + system->code().message() + ".";
  return "Couldn't start the tool call: the bridge is out of memory. Try again with fewer calls at once.";
}

std::string callFailedMessage(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error))
    return "The bridge ran out of memory during the call. Try again with fewer calls at once.";
  return std::string("The call failed in the bridge: ") + error.what() + ".";
}

void sendResult(const MCPSession::Send& send, const JSONValue& id, std::string_view result) {
  // An id comes from a parsed request, so it always writes.
  const std::string idText = id.data().value_or("null");
  const std::string_view pieces[] = {R"({"id":)", idText, R"(,"jsonrpc":"2.0","result":)", result, "}"};
  send(pieces);
}

// The text of each top-level member of a JSON object, for a request the reader refused as too deep:
// walked without recursion, so that any depth is safe, with strings skipped whole. Not a check of
// the text; a member it cannot find its way through ends the walk.
std::vector<std::pair<std::string_view, std::string_view>> topLevelMembers(std::string_view text) {
  std::vector<std::pair<std::string_view, std::string_view>> members;
  std::size_t at = 0;
  const auto isWhiteSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const auto skipWhiteSpace = [&] {
    while (at < text.size() && isWhiteSpace(text[at])) ++at;
  };
  // From an opening quote to just past its closing one; false at the end of the text.
  const auto skipString = [&] {
    for (++at; at < text.size(); ++at) {
      if (text[at] == '\\') {
        ++at;
      } else if (text[at] == '"') {
        ++at;
        return true;
      }
    }
    return false;
  };
  skipWhiteSpace();
  if (at >= text.size() || text[at] != '{') return members;
  ++at;
  while (true) {
    skipWhiteSpace();
    if (at >= text.size() || text[at] != '"') return members;
    const std::size_t keyStart = at;
    if (!skipString()) return members;
    const std::string_view key = text.substr(keyStart, at - keyStart);
    skipWhiteSpace();
    if (at >= text.size() || text[at] != ':') return members;
    ++at;
    skipWhiteSpace();
    const std::size_t valueStart = at;
    std::size_t depth = 0;
    while (at < text.size()) {
      const char c = text[at];
      if (c == '"') {
        if (!skipString()) return members;
        if (depth == 0) break;
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') {
        if (depth == 0) break;
        if (--depth == 0) {
          ++at;
          break;
        }
      }
      if (depth == 0 && c == ',') break;
      ++at;
    }
    std::string_view value = text.substr(valueStart, at - valueStart);
    while (!value.empty() && isWhiteSpace(value.back())) value.remove_suffix(1);
    members.emplace_back(key, value);
    skipWhiteSpace();
    if (at >= text.size() || text[at] != ',') return members;
    ++at;
  }
}

// The id and method of a request too deep to read, or nothing where there is no id to answer.
struct DeepRequest {
  JSONValue id;
  std::string method;
};
std::optional<DeepRequest> deepRequest(std::string_view text) {
  std::optional<JSONValue> id;
  std::string method;
  for (const auto& [key, value] : topLevelMembers(text)) {
    const auto name = JSONValue::parse(key);
    if (!name || !name->asString()) continue;
    if (*name->asString() == "id") {
      if (auto read = JSONValue::parse(value)) id = *read;
    } else if (*name->asString() == "method") {
      if (auto read = JSONValue::parse(value); read && read->asString()) method = *read->asString();
    }
  }
  if (!id) return std::nullopt;
  return DeepRequest{std::move(*id), std::move(method)};
}

}  // namespace

MCPSession::MCPSession(std::string version, MCPToolCaller& caller, Send send)
    : version_(std::move(version)), caller_(caller), send_(std::move(send)) {
  // The room for every call the cap lets run, taken while there is memory to spare.
  calls_.reserve(maxCallsInFlight);
}

MCPSession::~MCPSession() = default;  // each RunningCall's jthread joins

std::string MCPSession::clientName() const {
  std::lock_guard lock(clientNameMutex_);
  return clientName_;
}

void MCPSession::reply(const JSONValue& id, const JSONValue& result) const {
  sendMessage(send_, JSONValue::object({{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}));
}

void MCPSession::replyError(const JSONValue& id, int code, std::string_view text) const {
  sendMessage(send_, JSONValue::object({{"jsonrpc", "2.0"},
                                        {"id", id},
                                        {"error", JSONValue::object({{"code", code}, {"message", text}})}}));
}

void MCPSession::refuseLine() const { replyError(nullptr, kParseError, "Parse error"); }

void MCPSession::receive(std::string_view data) {
  joinFinishedCalls();
  auto parsed = JSONValue::parse(data);
  if (!parsed && parsed.error().kind == JSONError::Kind::tooDeep) {
    // Answered to its id, which a client can match to its call, rather than as a line nobody sent.
    if (const auto deep = deepRequest(data)) {
      if (deep->method == "tools/call") {
        reply(deep->id, ToolResult::failure(MCPToolError(MCPErrorCode::invalidArguments, kTooDeep)));
      } else if (!startsWith(deep->method, "notifications/")) {
        replyError(deep->id, kParseError, kTooDeep);
      }
      return;
    }
  }
  if (!parsed || !parsed->asObject()) {
    refuseLine();
    return;
  }
  const JSONValue& request = *parsed;
  const JSONValue* id = request["id"];
  const JSONValue* methodMember = request["method"];
  const std::string method =
      methodMember && methodMember->asString() ? *methodMember->asString() : std::string();

  // Notifications (and requests sent without an id) get no answer; only a cancellation changes
  // anything.
  if (method == "notifications/cancelled") {
    cancel(request);
    return;
  }
  if (startsWith(method, "notifications/") || id == nullptr) return;

  if (method == "initialize") {
    initialize(request);
    reply(*id,
          JSONValue::object({
              {"protocolVersion", protocolVersion},
              {"capabilities", JSONValue::object({{"tools", JSONValue::object({{"listChanged", false}})}})},
              {"serverInfo", JSONValue::object({{"name", serverName}, {"version", version_}})},
              {"instructions", kInstructions},
          }));
  } else if (method == "ping") {
    reply(*id, JSONValue(JSONValue::Object{}));
  } else if (method == "tools/list") {
    reply(*id, MCPToolCatalog::listJSON());
  } else if (method == "tools/call") {
    startCall(*id, request);
  } else {
    replyError(*id, kMethodNotFound, "Method not found: " + method);
  }
}

void MCPSession::initialize(const JSONValue& request) {
  const JSONValue* params = request["params"];
  const JSONValue* clientInfo = params ? (*params)["clientInfo"] : nullptr;
  const JSONValue* name = clientInfo ? (*clientInfo)["name"] : nullptr;
  if (name && name->asString() && !name->asString()->empty()) {
    std::lock_guard lock(clientNameMutex_);
    clientName_ = *name->asString();
  }
}

void MCPSession::startCall(const JSONValue& id, const JSONValue& request) {
  const JSONValue* params = request["params"];
  const JSONValue* name = params ? (*params)["name"] : nullptr;
  if (name == nullptr || name->asString() == nullptr) {
    replyError(id, kInvalidParams, "tools/call needs params.name");
    return;
  }
  const std::string& tool = *name->asString();
  // The bridge knows the catalog: a name outside it need not wait for the application.
  if (!MCPToolCatalog::named(tool)) {
    reply(id, ToolResult::failure(MCPToolCatalog::unknownTool(tool)));
    return;
  }
  const SessionOrder::Lane laneName = SessionOrder::laneOf(tool);
  Lane* const lane = laneName == SessionOrder::Lane::project ? &projectLane_
                     : laneName == SessionOrder::Lane::ui    ? &uiLane_
                                                             : nullptr;
  const auto running = static_cast<std::size_t>(std::ranges::count_if(
      calls_, [&](const RunningCall& call) { return call.isChange == (lane != nullptr); }));
  if (running >= (lane ? maxChangesInFlight : maxCallsInFlight)) {
    reply(id, ToolResult::failure(MCPToolError(
                  MCPErrorCode::busy, "Too many tool calls are running at once. Wait for one to finish.")));
    return;
  }
  const JSONValue* arguments = (*params)["arguments"];
  const JSONValue* meta = (*params)["_meta"];
  const JSONValue* token = meta ? (*meta)["progressToken"] : nullptr;

  MCPToolCaller::Progress progress = [](double, std::string_view) {};
  if (token != nullptr) {
    progress = [send = send_, token = *token, sent = std::make_shared<ProgressSequence>()](
                   double fraction, std::string_view message) {
      // A fraction that is not finite cannot be written; that report is dropped.
      const std::optional<double> value = sent->next(fraction);
      if (!value) return;
      const JSONValue notification = JSONValue::object({
          {"jsonrpc", "2.0"},
          {"method", "notifications/progress"},
          {"params",
           JSONValue::object(
               {{"progressToken", token}, {"progress", *value}, {"total", 1}, {"message", message}})},
      });
      sendMessage(send, notification);
    };
  }

  // A change takes its place in its lane here, where the order it was sent in is known.
  std::optional<Turnstile::Ticket> ticket;
  try {
    if (lane) ticket = lane->turn.join();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Room first (there is, below the cap), so that once the thread runs nothing here can fail and
    // answer the call twice.
    calls_.reserve(calls_.size() + 1);
    std::jthread thread([this, id, tool, args = arguments ? *arguments : JSONValue(JSONValue::Object{}),
                         client = clientName(), progress = std::move(progress), finished, lane,
                         ticket](std::stop_token cancelled) {
      // Marked last on every way out, once the lane's turn is let go.
      struct Finish {
        std::atomic<bool>& finished;
        ~Finish() { finished.store(true); }
      } const finish{*finished};
      // The change's place in its lane, given up or its turn let go on every way out (a failure
      // while it waits included), so that the changes behind it move up.
      struct Turn {
        Lane* lane = nullptr;
        std::optional<Turnstile::Ticket> ticket;
        bool held = false;
        ~Turn() {
          if (!lane) return;
          if (!held) {
            lane->turn.leaveLine(*ticket);
            return;
          }
          lane->holder.clear();
          lane->turn.leave();
        }
      } turn{lane, ticket};
      try {
        if (lane) {
          // A cancelled change gives up its place and gets no answer, as any cancelled call.
          if (!waitForTurn(*lane, *ticket, progress, cancelled)) return;
          turn.held = true;
          lane->holder.take(tool);
        }
        // The holder's reports also tell the changes waiting behind it how far it has come.
        const MCPToolCaller::Progress reporting = [&](double fraction, std::string_view message) {
          if (turn.held) turn.lane->holder.reported(message);
          progress(fraction, message);
        };
        MCPToolCaller::ResultText result = caller_.callText(tool, args, client, reporting, cancelled);
        // A cancelled call gets no answer at all.
        if (!cancelled.stop_requested()) sendResult(send_, id, result.json());
        caller_.recycle(std::move(result));
      } catch (const std::exception& error) {
        // Out of memory midway: the call fails, the bridge goes on.
        try {
          if (!cancelled.stop_requested())
            reply(id, ToolResult::failure(MCPToolError(MCPErrorCode::failed, callFailedMessage(error))));
        } catch (const std::exception&) {
          // Not even the answer could be made; the client's time limit ends the call.
        }
      }
    });
    calls_.push_back(RunningCall{id, std::move(thread), std::move(finished), lane != nullptr});
  } catch (const std::exception& error) {
    // The system has no thread or memory to spare (a process limit): this call fails, the session
    // goes on, and the changes behind it move up.
    if (ticket) lane->turn.leaveLine(*ticket);
    try {
      reply(id, ToolResult::failure(MCPToolError(MCPErrorCode::failed, startFailedMessage(error))));
    } catch (const std::exception&) {
    }
  }
}

bool MCPSession::waitForTurn(Lane& lane, Turnstile::Ticket ticket, const MCPToolCaller::Progress& progress,
                             std::stop_token cancelled) {
  const auto since = std::chrono::steady_clock::now();
  std::int64_t told = 0;
  return lane.turn.enter(ticket, [&] {
    if (cancelled.stop_requested()) return false;
    const auto waited =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count();
    if (waited > told) {
      told = waited;
      progress(0, lane.holder.waitingMessage(waited));
    }
    return true;
  });
}

void MCPSession::cancel(const JSONValue& notification) {
  const JSONValue* params = notification["params"];
  const JSONValue* requestID = params ? (*params)["requestId"] : nullptr;
  if (requestID == nullptr) return;
  for (RunningCall& call : calls_) {
    if (call.id == *requestID) call.thread.request_stop();
  }
}

void MCPSession::joinFinishedCalls() {
  std::erase_if(calls_, [](const RunningCall& call) { return call.finished->load(); });
}

}  // namespace vx
