#include "core/Util/JSONCoding.h"

#include "core/Util/JSONDocument.h"
#include "core/Util/JSONStream.h"
#include "core/Util/JSONWorkspaceRoom.h"

namespace vx {

ParsedJSON::ParsedJSON(std::unique_ptr<JSONDocument> document) : document_(std::move(document)) {}
ParsedJSON::ParsedJSON(ParsedJSON&&) noexcept = default;
ParsedJSON& ParsedJSON::operator=(ParsedJSON&&) noexcept = default;
ParsedJSON::~ParsedJSON() = default;

namespace {

DecodingError refused(JSONDocument::Refusal refusal) {
  return DecodingError{DecodingError::Kind::dataCorrupted, {}, {},
                       refusal == JSONDocument::Refusal::tooDeep
                           ? "The given data was not valid JSON: it nests too deeply."
                           : "The given data was not valid JSON."};
}

}  // namespace

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text) {
  auto document = JSONDocument::parse(text, kMaxDepth);
  if (!document) return std::unexpected(refused(document.error()));
  return ParsedJSON(std::make_unique<JSONDocument>(std::move(*document)));
}

std::expected<ParsedJSON, DecodingError> ParsedJSON::parse(std::string_view text, JSONWorkspace& workspace) {
  JSONWorkspace::Room& room = workspace.room();
  auto document = JSONDocument::parse(text, room.parsed, kMaxDepth, room.isPaddedInput(text));
  if (!document) return std::unexpected(refused(document.error()));
  return ParsedJSON(std::make_unique<JSONDocument>(std::move(*document)));
}

JSONReader ParsedJSON::reader(DecodeState* state) const {
  return JSONReader(document_.get(), &document_->root(), state);
}

JSONText::JSONText(JSONLayout layout) : owned_(std::make_unique<JSONStream>(layout)), stream_(owned_.get()) {}

JSONText::JSONText(JSONLayout layout, JSONWorkspace& workspace)
    : stream_(&workspace.room().stream), workspace_(&workspace) {
  stream_->clear(layout);
}

JSONText::~JSONText() = default;
JSONWriter JSONText::writer(EncodeState& state) { return JSONWriter(stream_, 0, &state); }
std::string JSONText::dump() const { return std::string(stream_->finish()); }

std::string_view JSONText::dumpIntoWorkspace() const {
  if (!workspace_) return {};
  return stream_->finish();
}

}  // namespace vx
