#pragma once
// The readings of a tool's arguments. A lookup yields nothing when the arguments are not an object
// or lack the key; a value of the wrong kind counts as absent.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ToolArguments {

const JSONValue* member(const JSONValue& arguments, std::string_view key);
std::optional<double> number(const JSONValue& arguments, std::string_view key);
// A whole number that fits 64 bits; 2.5 counts as absent.
std::optional<std::int64_t> integer(const JSONValue& arguments, std::string_view key);
const std::string* text(const JSONValue& arguments, std::string_view key);
// A string that is not empty.
const std::string* nonEmptyText(const JSONValue& arguments, std::string_view key);
std::optional<bool> flag(const JSONValue& arguments, std::string_view key);

inline MCPToolError invalid(std::string message) {
  return MCPToolError(MCPErrorCode::invalidArguments, std::move(message));
}

// "project_id" as a non-empty string; a value of another kind is refused as such.
std::expected<std::string, MCPToolError> projectID(const JSONValue& arguments);
// "app" as a non-empty string.
std::expected<std::string, MCPToolError> appArg(const JSONValue& arguments);

// `<name> must be <low>–<high>.`, the bounds written without the locale.
std::string rangeMessage(std::string_view name, double low, double high);

}  // namespace vx::ToolArguments
