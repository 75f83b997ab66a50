#include "mcp/Handler/ArgumentLimits.h"

#include <fmt/format.h>

#include <string>

#include "core/Project/DocumentLimits.h"
#include "core/Util/Graphemes.h"
#include "mcp/JSONSize.h"

namespace vx::ArgumentLimits {
namespace {

// Takes the compact JSON size of `value` from `budget`; false as soon as it is spent, so a huge
// value is never walked whole.
bool fits(const JSONValue& value, std::size_t& budget) {
  const auto size = JSONSize::compact(value, budget);
  if (!size) return false;
  budget -= *size;
  return true;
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

// Whether `value` holds more than `budget` values, counted whole; the walk ends there.
bool holdsMoreValues(const JSONValue& value, std::size_t& budget) {
  if (budget == 0) return true;
  --budget;
  if (const JSONValue::Array* elements = value.asArray()) {
    for (const JSONValue& element : *elements) {
      if (holdsMoreValues(element, budget)) return true;
    }
  } else if (const JSONValue::Object* members = value.asObject()) {
    for (const auto& [key, member] : *members) {
      if (holdsMoreValues(member, budget)) return true;
    }
  }
  return false;
}

std::optional<std::string> longList(const JSONValue* list, const std::string& path) {
  const JSONValue::Array* elements = list ? list->asArray() : nullptr;
  if (!elements || elements->size() <= DocumentLimits::kMostItems) return std::nullopt;
  return fmt::format("{} {}.", path, DocumentLimits::tooManyItems(elements->size()));
}

// The first of the document's edited lists that the patch makes longer than a document may hold
// them, or the patch's count of values past kMostPatchValues.
std::optional<std::string> tooManyItems(const JSONValue& patch) {
  if (const JSONValue::Object* members = patch.asObject()) {
    for (const auto& [key, member] : *members) {
      if (auto found = longList(&member, key)) return found;
    }
    if (auto found = longList(patch["captions"] ? (*patch["captions"])["cues"] : nullptr, "captions.cues"))
      return found;
    if (const JSONValue* tracks = patch["audioTracks"]; tracks && tracks->asArray()) {
      for (std::size_t i = 0; i < tracks->asArray()->size(); ++i) {
        if (auto found = longList((*tracks->asArray())[i]["clips"], fmt::format("audioTracks.{}.clips", i)))
          return found;
      }
    }
  }
  std::size_t budget = kMostPatchValues;
  if (holdsMoreValues(patch, budget)) {
    return fmt::format("The patch holds more than {} values. Send the changes in smaller patches.",
                       kMostPatchValues);
  }
  return std::nullopt;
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
      if (auto many = tooManyItems(value)) return MCPToolError(MCPErrorCode::invalidPatch, std::move(*many));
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
