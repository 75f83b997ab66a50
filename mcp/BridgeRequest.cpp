#include "mcp/BridgeRequest.h"

namespace vx {

std::expected<std::string, JSONError> BridgeRequest::line() const {
  const JSONValue request = JSONValue::object({
      {"id", id},
      {"client", client},
      {"tool", tool},
      {"arguments", arguments},
  });
  auto text = request.data(JSONValue::WriteOptions{.escapeSlashes = true});
  if (!text) return text;
  *text += '\n';
  return text;
}

std::optional<BridgeRequest> BridgeRequest::fromLine(std::string_view line) {
  auto value = JSONValue::parse(line);
  if (!value) return std::nullopt;
  const JSONValue* id = (*value)["id"];
  const JSONValue* client = (*value)["client"];
  const JSONValue* tool = (*value)["tool"];
  const JSONValue* arguments = (*value)["arguments"];
  if (id == nullptr || client == nullptr || tool == nullptr || arguments == nullptr) return std::nullopt;
  if (!id->asInt() || !client->asString() || !tool->asString()) return std::nullopt;
  return BridgeRequest{*id->asInt(), *client->asString(), *tool->asString(), *arguments};
}

}  // namespace vx
