#include "mcp/BridgeReply.h"

namespace vx {

namespace {
constexpr std::string_view kWithoutID = "Bridge reply without id.";
}

std::int64_t BridgeReply::id() const {
  return std::visit([](const auto& reply) { return reply.id; }, value);
}

std::expected<std::string, JSONError> BridgeReply::line() const {
  JSONValue reply;
  if (const Progress* p = asProgress()) {
    reply = JSONValue::object({{"id", p->id}, {"message", p->message}, {"progress", p->fraction}});
  } else {
    const Result& r = std::get<Result>(value);
    reply = JSONValue::object({{"id", r.id}, {"result", r.result}});
  }
  auto text = reply.data();
  if (!text) return text;
  *text += '\n';
  return text;
}

std::expected<BridgeReply, MCPToolError> BridgeReply::fromLine(std::string_view line) {
  auto value = JSONValue::parse(line);
  if (!value) return std::unexpected(MCPToolError(MCPErrorCode::failed, value.error().message()));
  const JSONValue* idMember = (*value)["id"];
  const std::optional<std::int64_t> id = idMember ? idMember->asInt() : std::nullopt;
  if (!id) return std::unexpected(MCPToolError(MCPErrorCode::failed, std::string(kWithoutID)));
  if (const JSONValue* result = (*value)["result"]) return BridgeReply::result(*id, *result);
  const JSONValue* fraction = (*value)["progress"];
  const JSONValue* message = (*value)["message"];
  return BridgeReply::progress(*id, fraction ? fraction->asDouble().value_or(0) : 0,
                               message && message->asString() ? *message->asString() : std::string());
}

}  // namespace vx
