#include "core/Util/JSONCoding.h"

#include "core/Util/JSONDocument.h"
#include "core/Util/JSONTree.h"
#include "core/Util/JSONWorkspaceRoom.h"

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

namespace {

std::expected<ParsedJSON, DecodingError> notValid() {
  return std::unexpected(
      DecodingError{DecodingError::Kind::dataCorrupted, {}, {}, "The given data was not valid JSON."});
}

std::optional<DecodingError> nestingError(std::string_view text) {
  if (!nestsDeeperThan(text, ParsedJSON::kMaxDepth)) return std::nullopt;
  return DecodingError{
      DecodingError::Kind::dataCorrupted, {}, {}, "The given data was not valid JSON: it nests too deeply."};
}

}  // namespace

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text) {
  if (auto error = nestingError(text)) return std::unexpected(std::move(*error));
  auto document = JSONDocument::parse(text);
  if (!document) return notValid();
  return ParsedJSON(std::make_unique<JSONDocument>(std::move(*document)));
}

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text, JSONWorkspace& workspace) {
  if (auto error = nestingError(text)) return std::unexpected(std::move(*error));
  JSONWorkspace::Room& room = workspace.room();
  auto document = JSONDocument::parse(text, room.parsed, room.isPaddedInput(text));
  if (!document) return notValid();
  return ParsedJSON(std::make_unique<JSONDocument>(std::move(*document)));
}

JSONReader ParsedJSON::reader(DecodeState* state) const {
  return JSONReader(document_.get(), &document_->root(), state);
}

struct JSONText::Value {
  JSONTree tree;
};

JSONText::JSONText(JSONLayout layout)
    : owned_(std::make_unique<Value>(Value{JSONTree(layout)})), tree_(&owned_->tree) {}

JSONText::JSONText(JSONLayout layout, JSONWorkspace& workspace)
    : tree_(&workspace.room().tree), workspace_(&workspace) {
  tree_->clear(layout);
}

JSONText::~JSONText() = default;
JSONWriter JSONText::writer(EncodeState& state) { return JSONWriter(tree_, tree_->root(), &state); }
std::string JSONText::dump() const { return tree_->text(); }

std::string_view JSONText::dumpIntoWorkspace() const {
  if (!workspace_) return {};
  std::string& text = workspace_->room().text;
  tree_->writeText(text);
  return text;
}

}  // namespace vx
