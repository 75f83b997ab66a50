#include "mcp/Handler/ArgumentLimits.h"

#include <fmt/format.h>

#include <string>

#include "core/Util/Graphemes.h"

namespace vx::ArgumentLimits {
namespace {

// Takes about the compact JSON size of `value` from `budget`; false as soon as it is spent, so a
// huge value is never walked whole.
bool fits(const JSONValue& value, std::size_t& budget) {
  const auto take = [&budget](std::size_t bytes) {
    if (bytes > budget) return false;
    budget -= bytes;
    return true;
  };
  if (const std::string* text = value.asString()) return take(text->size() + 2);
  if (const JSONValue::Array* elements = value.asArray()) {
    if (!take(2)) return false;
    for (const JSONValue& element : *elements) {
      if (!take(1) || !fits(element, budget)) return false;
    }
    return true;
  }
  if (const JSONValue::Object* members = value.asObject()) {
    if (!take(2)) return false;
    for (const auto& [key, member] : *members) {
      if (!take(key.size() + 4) || !fits(member, budget)) return false;
    }
    return true;
  }
  // A number, a boolean or null: no more than the longest number's digits.
  return take(24);
}

bool isLongText(std::string_view text) {
  // A character takes at least one byte, so a short text needs no counting.
  return text.size() > kMostTextCharacters && Graphemes::count(text) > kMostTextCharacters;
}

bool holdsLongText(const JSONValue& value) {
  if (const std::string* text = value.asString()) return isLongText(*text);
  if (const JSONValue::Array* elements = value.asArray()) {
    for (const JSONValue& element : *elements) {
      if (holdsLongText(element)) return true;
    }
  } else if (const JSONValue::Object* members = value.asObject()) {
    for (const auto& [key, member] : *members) {
      if (isLongText(key) || holdsLongText(member)) return true;
    }
  }
  return false;
}

std::string tooLong(std::string_view name) {
  return fmt::format("{} is longer than {} characters.", name, kMostTextCharacters);
}

}  // namespace

std::optional<MCPToolError> violation(std::string_view tool, const JSONValue& arguments) {
  const JSONValue::Object* members = arguments.asObject();
  if (members == nullptr) return std::nullopt;
  std::size_t budget = kMostArgumentBytes;
  for (const auto& [key, value] : *members) {
    if (tool == "edit_project" && key == "patch") {
      std::size_t patchBudget = kMostPatchBytes;
      if (!fits(value, patchBudget)) {
        return MCPToolError(
            MCPErrorCode::invalidPatch,
            fmt::format("The patch is larger than {} MB. Send the changes in smaller patches.",
                        kMostPatchBytes >> 20));
      }
      if (const JSONValue* name = value["name"]; name && name->asString() && isLongText(*name->asString())) {
        return MCPToolError(MCPErrorCode::invalidPatch, tooLong("name"));
      }
      continue;
    }
    if (!fits(value, budget) || key.size() > kMostTextCharacters) {
      return MCPToolError(MCPErrorCode::invalidArguments,
                          fmt::format("The arguments are larger than {} MB.", kMostArgumentBytes >> 20));
    }
    if (holdsLongText(value)) return MCPToolError(MCPErrorCode::invalidArguments, tooLong(key));
  }
  return std::nullopt;
}

}  // namespace vx::ArgumentLimits
