#include "mcp/Project/ProjectPatch.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

#include "core/Project/ItemEdits.h"
#include "core/Project/ProjectPackage.h"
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

  auto document = ProjectJSON::encode(withoutUntouchedBulk(project, *members));
  if (!document) return invalid(std::move(document.error()));
  auto text = merge(*document, patch).data();
  if (!text) return invalid(text.error().message());
  auto decoded = ProjectPackage::decode(*text);
  if (!decoded) return invalid(describe(decoded.error()));

  DemoProject patched = std::move(*decoded);
  restoreUntouched(patched, project, *members);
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
