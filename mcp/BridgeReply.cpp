#include "mcp/BridgeReply.h"

namespace vx {

namespace {
constexpr std::string_view kWithoutID = "Bridge reply without id.";
}

std::int64_t BridgeReply::id() const {
  return std::visit([](const auto& reply) { return reply.id; }, value);
}

std::expected<std::string, JSONError> BridgeReply::line() const {
  std::string around;
  std::vector<JSONValue::HeldText> held;
  if (auto written = appendLine(around, held); !written) return std::unexpected(written.error());
  if (held.empty()) return around;
  std::string text;
  for (const std::string_view piece : JSONValue::piecesOf(around, held)) text += piece;
  return text;
}

std::expected<void, JSONError> BridgeReply::appendLine(std::string& out,
                                                       std::vector<JSONValue::HeldText>& held) const {
  if (const Progress* p = asProgress()) {
    const JSONValue reply =
        JSONValue::object({{"id", p->id}, {"message", p->message}, {"progress", p->fraction}});
    if (auto written = reply.appendData(out, {}); !written) return written;
  } else {
    // Written around the result rather than as an object holding a copy of it, so that the held
    // strings are the result's own and outlive this call: the bytes of {"id","result"}.
    const Result& r = std::get<Result>(value);
    out += R"({"id":)";
    (void)JSONValue(r.id).appendData(out, {});  // a whole number always writes
    out += R"(,"result":)";
    if (auto written = r.result.appendHeldData(out, held); !written) return written;
    out += '}';
  }
  out += '\n';
  return {};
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

std::expected<BridgeReply::Relayed, MCPToolError> BridgeReply::relayedFromLine(std::string line) {
  std::optional<std::string_view> idText;
  std::optional<std::string_view> resultText;
  auto checked = JSONValue::scan(line, [&](std::string_view key, std::string_view valueText) {
    if (key == "id") idText = valueText;
    if (key == "result") resultText = valueText;
  });
  if (!checked) return std::unexpected(MCPToolError(MCPErrorCode::failed, checked.error().message()));
  if (!resultText) {
    // Progress lines are short: read them whole, by the same rules.
    auto reply = fromLine(line);
    if (!reply) return std::unexpected(reply.error());
    Relayed relayed;
    relayed.id = reply->id();
    relayed.progress = *reply->asProgress();
    relayed.line = std::move(line);
    return relayed;
  }
  const auto id = idText ? JSONValue::parse(*idText).value_or(JSONValue()).asInt() : std::nullopt;
  if (!id) return std::unexpected(MCPToolError(MCPErrorCode::failed, std::string(kWithoutID)));
  Relayed relayed;
  relayed.id = *id;
  relayed.isResult = true;
  relayed.resultBegin = static_cast<std::size_t>(resultText->data() - line.data());
  relayed.resultSize = resultText->size();
  relayed.line = std::move(line);
  return relayed;
}

}  // namespace vx
