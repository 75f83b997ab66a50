#include "mcp/Project/ProjectPatch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "core/Project/ItemEdits.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/AsciiText.h"
#include "mcp/Project/ProjectFieldLimits.h"
#include "mcp/Project/ProjectJSON.h"

namespace vx::ProjectPatch {
namespace {

std::unexpected<MCPToolError> invalid(std::string message) {
  return std::unexpected(MCPToolError{MCPErrorCode::invalidPatch, std::move(message)});
}

std::optional<std::string> refusedKey(const std::string& key) {
  if (std::ranges::find(protectedKeys, key) != protectedKeys.end()) {
    return "\"" + key + "\" can't be changed." + (key == "timeline" ? " Use edit_timeline." : "");
  }
  if (std::ranges::find(DemoProject::fieldNames, key) == DemoProject::fieldNames.end()) {
    return "\"" + key + "\" is not a project field. Check get_project for the names.";
  }
  return std::nullopt;
}

// The document to merge into: the recorded data no patch may touch, and the camera faces and
// transcript when the patch leaves them alone, go in empty and are put back whole after reading,
// so that an hour of samples is neither written, read nor rounded for a change of one setting.
DemoProject withoutUntouchedBulk(const DemoProject& project, const JSONValue::Object& patch) {
  DemoProject light = ProjectJSON::withoutRecordedBulk(project, 0);
  if (!patch.contains("cameraFaces")) light.cameraFaces = {};
  if (!patch.contains("transcript")) light.transcript.reset();
  return light;
}

void restoreUntouched(DemoProject& patched, const DemoProject& original, const JSONValue::Object& patch) {
  // The protected fields cannot differ from the original; taking them whole keeps their exact
  // values (dates below a millisecond, samples the writer rounds).
  patched.id = original.id;
  patched.version = original.version;
  patched.createdAt = original.createdAt;
  patched.assetDurations = original.assetDurations;
  patched.timeline = original.timeline;
  patched.metadata = original.metadata;
  if (!patch.contains("cameraFaces")) patched.cameraFaces = original.cameraFaces;
  if (!patch.contains("transcript")) patched.transcript = original.transcript;
}

// A top-level member of the package's text: its key as written and its value's text.
struct MemberText {
  std::string_view key;
  std::string_view value;
};

// Past the string whose opening quotation mark is at `at`.
std::size_t pastString(std::string_view text, std::size_t at) {
  for (++at; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] == '\\') ++at;
  }
  return at + 1;
}

// The top-level members of an object's compact text as the package writes it, in their order;
// nothing when the text is no such object.
std::optional<std::vector<MemberText>> topLevelMembers(std::string_view text) {
  std::vector<MemberText> members;
  if (text.size() < 2 || text.front() != '{') return std::nullopt;
  std::size_t at = 1;
  if (text[at] == '}') return members;
  while (at < text.size() && text[at] == '"') {
    const std::size_t keyEnd = pastString(text, at);
    if (keyEnd >= text.size() || text[keyEnd] != ':') return std::nullopt;
    const std::string_view key = text.substr(at + 1, keyEnd - at - 2);
    const std::size_t valueBegin = keyEnd + 1;
    int depth = 0;
    for (at = valueBegin; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '"') {
        at = pastString(text, at) - 1;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0) break;
        --depth;
      } else if (c == ',' && depth == 0) {
        break;
      }
    }
    if (at >= text.size()) return std::nullopt;
    members.push_back({key, text.substr(valueBegin, at - valueBegin)});
    if (text[at] == '}') return members;
    ++at;
  }
  return std::nullopt;
}

// The document's text with `patch` merged into it, as merge() would merge it into the document's
// tree: the members the patch names are read, merged and written again, and every other member
// stays the text it is, so that the bulk of the document is neither read into a tree nor written
// again for a change of one setting. Keys come in sorted order from both, and go out so.
std::expected<std::string, MCPToolError> mergedText(std::string_view document,
                                                    const JSONValue::Object& patch) {
  const auto members = topLevelMembers(document);
  if (!members) return invalid("The project could not be read as JSON.");
  std::string text = "{";
  const auto put = [&](std::string_view key, std::string_view value) {
    if (text.size() > 1) text += ',';
    text += '"';
    text += key;
    text += "\":";
    text += value;
  };
  auto change = patch.begin();
  for (auto member = members->begin(); member != members->end() || change != patch.end();) {
    const bool fromDocument =
        member != members->end() && (change == patch.end() || member->key < std::string_view(change->first));
    if (fromDocument) {
      put(member->key, member->value);
      ++member;
      continue;
    }
    const bool replaces = member != members->end() && member->key == change->first;
    if (!change->second.isNull()) {
      JSONValue current;
      if (replaces) {
        auto read = JSONValue::parse(member->value);
        if (!read) return invalid(read.error().message());
        current = std::move(*read);
      }
      auto value = merge(current, change->second).data();
      if (!value) return invalid(value.error().message());
      put(change->first, *value);
    }
    if (replaces) ++member;
    ++change;
  }
  text += '}';
  return text;
}

// The reader names the types of its own code ("Dictionary", "Int"); an agent knows JSON's kinds.
std::string_view kindWanted(std::string_view type) {
  if (type == "Dictionary") return "an object";
  if (type == "Array") return "a list";
  if (type == "Double") return "a number";
  if (type == "Int") return "a whole number";
  if (type == "Bool") return "true or false";
  if (type == "String") return "a string";
  return type;
}

std::string_view kindFound(std::string_view found) {
  if (found == "a dictionary") return "an object";
  if (found == "an array") return "a list";
  if (found == "bool") return "true or false";
  return found;
}

// "cursor must be an object, not a number." from the reader's "Expected to decode Dictionary but
// found a number instead."; nothing for any other wording.
std::optional<std::string> kindSentence(const std::string& path, std::string_view description) {
  constexpr std::string_view decodeOpening = "Expected to decode ";
  constexpr std::string_view valueOpening = "Expected ";
  constexpr std::string_view middle = " but found ";
  constexpr std::string_view valueMiddle = " value but found ";
  constexpr std::string_view ending = " instead.";
  if (path.empty() || !description.ends_with(ending)) return std::nullopt;
  description.remove_suffix(ending.size());
  std::string_view type;
  std::string_view found;
  if (description.starts_with(decodeOpening)) {
    description.remove_prefix(decodeOpening.size());
    const auto split = description.find(middle);
    if (split == std::string_view::npos) return std::nullopt;
    type = description.substr(0, split);
    found = description.substr(split + middle.size());
  } else if (description.starts_with(valueOpening)) {
    description.remove_prefix(valueOpening.size());
    const auto split = description.find(valueMiddle);
    if (split == std::string_view::npos) return std::nullopt;
    type = description.substr(0, split);
    found = description.substr(split + valueMiddle.size());
  } else {
    return std::nullopt;
  }
  return path + " must be " + std::string(kindWanted(type)) + ", not " + std::string(kindFound(found)) + ".";
}

}  // namespace

std::expected<Result, MCPToolError> apply(const JSONValue& patch, const DemoProject& project, Date now) {
  const JSONValue::Object* members = patch.asObject();
  if (!members) return invalid("The patch must be a JSON object.");
  std::vector<std::string> changed;
  for (const auto& [key, value] : *members) {
    if (auto refused = refusedKey(key)) return invalid(std::move(*refused));
    changed.push_back(key);
  }
  std::ranges::sort(changed);

  auto document = ProjectPackage::encode(withoutUntouchedBulk(project, *members));
  if (!document) return invalid(document.error().message());
  auto text = mergedText(*document, *members);
  if (!text) return std::unexpected(std::move(text.error()));
  auto decoded = ProjectPackage::decode(*text);
  if (!decoded) return invalid(describe(decoded.error()));

  DemoProject patched = std::move(*decoded);
  restoreUntouched(patched, project, *members);
  // A name is taken as the editor's rename takes it: without spaces around it, and never blank.
  if (members->contains("name")) {
    patched.name = std::string(AsciiText::trimmed(patched.name));
    if (patched.name.empty()) return invalid("name must hold more than spaces. Give the project a name.");
  }
  // An agent's change of a zoom or an overlay means what the editor's does.
  if (members->contains("zoomEvents") || members->contains("overlays"))
    ItemEdits::adoptReplacedItems(project, patched);
  for (const std::string& key : changed) {
    if (auto outside = ProjectFieldLimits::violation(patched, key)) return invalid(std::move(*outside));
  }
  patched.modifiedAt = now;
  return Result{std::move(patched), std::move(changed)};
}

std::expected<Result, MCPToolError> apply(const JSONValue& patch, const DemoProject& project) {
  return apply(patch, project, std::chrono::system_clock::now());
}

JSONValue merge(const JSONValue& target, const JSONValue& patch) {
  const JSONValue::Object* changes = patch.asObject();
  if (!changes) return patch;
  const JSONValue::Object* base = target.asObject();
  JSONValue::Object result = base ? *base : JSONValue::Object{};
  for (const auto& [key, value] : *changes) {
    if (value.isNull()) {
      if (auto found = result.find(key); found != result.end()) result.erase(found);
      continue;
    }
    const auto found = result.find(key);
    const JSONValue current = found != result.end() ? found->second : JSONValue();
    result.insert_or_assign(key, merge(current, value));
  }
  return JSONValue(std::move(result));
}

std::string describe(const DecodingError& error) {
  if (error.kind == DecodingError::Kind::typeMismatch || error.kind == DecodingError::Kind::valueNotFound) {
    if (auto sentence = kindSentence(codingPathText(error.codingPath), error.debugDescription))
      return std::move(*sentence);
  }
  return error.describe();
}

}  // namespace vx::ProjectPatch
