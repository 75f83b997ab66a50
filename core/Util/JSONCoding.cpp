#include "core/Util/JSONCoding.h"

#include <nlohmann/json.hpp>

namespace vx {

namespace {
// Depth of brackets outside strings, so that hostile nesting is refused before the parser (and
// everything that later walks the value recursively) ever sees it.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}
}  // namespace

ParsedJSON::ParsedJSON(std::unique_ptr<nlohmann::json> json) : json_(std::move(json)) {}
ParsedJSON::ParsedJSON(ParsedJSON&&) noexcept = default;
ParsedJSON& ParsedJSON::operator=(ParsedJSON&&) noexcept = default;
ParsedJSON::~ParsedJSON() = default;

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text) {
  if (nestsDeeperThan(text, kMaxDepth)) {
    return std::unexpected(DecodingError{DecodingError::Kind::dataCorrupted, {}, {},
                                         "The given data was not valid JSON: it nests too deeply."});
  }
  auto json = std::make_unique<nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
  if (json->is_discarded()) {
    return std::unexpected(
        DecodingError{DecodingError::Kind::dataCorrupted, {}, {}, "The given data was not valid JSON."});
  }
  return ParsedJSON(std::move(json));
}

struct JSONText::Value {
  JSONLayout layout;
  nlohmann::json sorted;
  nlohmann::ordered_json fieldOrder;
};

JSONText::JSONText(JSONLayout layout) : value_(std::make_unique<Value>(Value{layout, {}, {}})) {}
JSONText::~JSONText() = default;
JSONWriter JSONText::writer(EncodeState& state) {
  if (value_->layout == JSONLayout::fieldOrder) return JSONWriter(&value_->fieldOrder, &state);
  return JSONWriter(&value_->sorted, &state);
}
std::string JSONText::dump() const {
  if (value_->layout == JSONLayout::fieldOrder)
    return value_->fieldOrder.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return value_->sorted.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace vx
