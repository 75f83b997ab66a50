#include "mcp/Handler/ToolArguments.h"

#include <fmt/format.h>

namespace vx::ToolArguments {

namespace {

// What an agent sent in place of a text, in the words of the message that refuses it.
std::string kindOf(const JSONValue& value) {
  if (value.asBool().has_value()) return "true or false";
  if (value.asDouble().has_value()) return "a number";
  if (value.asArray()) return "a list";
  return "an object";
}

}  // namespace

const JSONValue* member(const JSONValue& arguments, std::string_view key) { return arguments[key]; }

std::optional<double> number(const JSONValue& arguments, std::string_view key) {
  const JSONValue* value = member(arguments, key);
  return value ? value->asDouble() : std::nullopt;
}

std::optional<std::int64_t> integer(const JSONValue& arguments, std::string_view key) {
  const JSONValue* value = member(arguments, key);
  return value ? value->asInt() : std::nullopt;
}

const std::string* text(const JSONValue& arguments, std::string_view key) {
  const JSONValue* value = member(arguments, key);
  return value ? value->asString() : nullptr;
}

const std::string* nonEmptyText(const JSONValue& arguments, std::string_view key) {
  const std::string* value = text(arguments, key);
  return value && !value->empty() ? value : nullptr;
}

std::optional<bool> flag(const JSONValue& arguments, std::string_view key) {
  const JSONValue* value = member(arguments, key);
  return value ? value->asBool() : std::nullopt;
}

std::expected<std::string, MCPToolError> projectID(const JSONValue& arguments) {
  if (const std::string* id = nonEmptyText(arguments, "project_id")) return *id;
  // A number or an object where the id goes is a mistake of kind, not a missing id: saying it is
  // required would send the agent looking for an argument it already gave.
  const JSONValue* given = member(arguments, "project_id");
  if (given && !given->isNull() && !given->asString())
    return std::unexpected(invalid("project_id must be a text, not " + kindOf(*given) + "."));
  return std::unexpected(invalid("project_id is required."));
}

std::expected<std::string, MCPToolError> appArg(const JSONValue& arguments) {
  if (const std::string* app = nonEmptyText(arguments, "app")) return *app;
  return std::unexpected(invalid("app is required: its name, e.g. \"Tallowby\", or desktop-file id."));
}

std::string rangeMessage(std::string_view name, double low, double high) {
  return fmt::format("{} must be {}–{}.", name, low, high);
}

}  // namespace vx::ToolArguments
