#pragma once
// One tool call from the bridge to the application: the line the bridge writes on the socket.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"

namespace vx {

struct BridgeRequest {
  // Echoed in every reply; the bridge always sends 1 (one call per connection).
  std::int64_t id = 0;
  // The agent client's name, as the MCP session knows it; consent is asked per client name.
  std::string client;
  // Unchecked at this level.
  std::string tool;
  // Passed through unchanged; any JSON value, null included.
  JSONValue arguments;

  // The request as one line ending in a line feed: an object with "id", "client", "tool" and
  // "arguments", with "/" escaped. Fails only when `arguments` cannot be written.
  std::expected<std::string, JSONError> line() const;

  // Reads one request line (without its line feed). All four members are required; "id" must be
  // a whole number, "client" and "tool" strings. Anything else is not a request.
  static std::optional<BridgeRequest> fromLine(std::string_view line);

  bool operator==(const BridgeRequest&) const = default;
};

}  // namespace vx
