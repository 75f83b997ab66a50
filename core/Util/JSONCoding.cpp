#include "core/Util/JSONCoding.h"

#include "core/Util/JSONDocument.h"
#include "core/Util/JSONTree.h"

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

ParsedJSON::ParsedJSON(std::unique_ptr<JSONDocument> document) : document_(std::move(document)) {}
ParsedJSON::ParsedJSON(ParsedJSON&&) noexcept = default;
ParsedJSON& ParsedJSON::operator=(ParsedJSON&&) noexcept = default;
ParsedJSON::~ParsedJSON() = default;

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text) {
  if (nestsDeeperThan(text, kMaxDepth)) {
    return std::unexpected(DecodingError{DecodingError::Kind::dataCorrupted, {}, {},
                                         "The given data was not valid JSON: it nests too deeply."});
  }
  auto document = JSONDocument::parse(text);
  if (!document) {
    return std::unexpected(
        DecodingError{DecodingError::Kind::dataCorrupted, {}, {}, "The given data was not valid JSON."});
  }
  return ParsedJSON(std::make_unique<JSONDocument>(std::move(*document)));
}

JSONReader ParsedJSON::reader(DecodeState* state) const { return JSONReader(document_.get(), &document_->root(), state); }

struct JSONText::Value {
  JSONTree tree;
};

JSONText::JSONText(JSONLayout layout) : value_(std::make_unique<Value>(Value{JSONTree(layout)})) {}
JSONText::~JSONText() = default;
JSONWriter JSONText::writer(EncodeState& state) { return JSONWriter(&value_->tree, value_->tree.root(), &state); }
std::string JSONText::dump() const { return value_->tree.text(); }

}  // namespace vx
