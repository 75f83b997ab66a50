#pragma once
// One line from the application to the bridge: a progress report of the running call, or the
// result that ends it.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx {

struct BridgeReply {
  struct Progress {
    std::int64_t id = 0;
    double fraction = 0;  // 0 to 1 by convention
    std::string message;
    bool operator==(const Progress&) const = default;
  };
  struct Result {
    std::int64_t id = 0;
    JSONValue result;  // the tool result (ToolResult.h)
    bool operator==(const Result&) const = default;
  };

  std::variant<Progress, Result> value;

  static BridgeReply progress(std::int64_t id, double fraction, std::string message) {
    return {Progress{id, fraction, std::move(message)}};
  }
  static BridgeReply result(std::int64_t id, JSONValue result) { return {Result{id, std::move(result)}}; }

  std::int64_t id() const;
  const Progress* asProgress() const { return std::get_if<Progress>(&value); }
  const Result* asResult() const { return std::get_if<Result>(&value); }

  // The reply as one line ending in a line feed: {"id","message","progress"} or {"id","result"},
  // sorted keys, "/" unescaped. Fails only when a value inside cannot be written.
  std::expected<std::string, JSONError> line() const;
  // The same line in pieces for a writer that gathers them: appended to `out`, whose room serves
  // it, with the result's long plain strings left in place and listed in `held`
  // (JSONValue::appendHeldData). The held strings belong to this reply.
  std::expected<void, JSONError> appendLine(std::string& out, std::vector<JSONValue::HeldText>& held) const;

  // Reads one reply line (without its line feed). A line that is not JSON fails with code
  // `failed` and the JSON reader's message; a line without a whole-number "id" with "Bridge reply
  // without id.". A "result" member of any kind makes a result; otherwise it is progress, with
  // "progress" when it is a number (else 0) and "message" when it is a string (else empty).
  static std::expected<BridgeReply, MCPToolError> fromLine(std::string_view line);

  // A reply line read the way a relay needs it: a result stays text. The line is checked as
  // fromLine checks it (same errors, same rules), but a result is not read into a tree: its exact
  // text is the `resultSize` bytes of `line` from `resultBegin`.
  struct Relayed {
    std::string line;  // as it came, so that its storage can serve the next line
    std::int64_t id = 0;
    bool isResult = false;
    std::size_t resultBegin = 0;
    std::size_t resultSize = 0;
    Progress progress;  // when it is not a result

    std::string_view resultText() const { return std::string_view(line).substr(resultBegin, resultSize); }
  };
  static std::expected<Relayed, MCPToolError> relayedFromLine(std::string line);

  bool operator==(const BridgeReply&) const = default;
};

}  // namespace vx
