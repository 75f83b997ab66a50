#include "mcp/Project/ProjectJSON.h"

#include <utility>

#include "core/Project/ProjectPackage.h"

namespace vx::ProjectJSON {

std::expected<JSONValue, std::string> encode(const DemoProject& project) {
  auto bytes = ProjectPackage::encode(project);
  if (!bytes) return std::unexpected(bytes.error().message());
  auto tree = JSONValue::parse(*bytes);
  if (!tree) return std::unexpected(tree.error().message());
  return std::move(*tree);
}

JSONValue without(const JSONValue& object, std::initializer_list<std::string_view> keys) {
  const JSONValue::Object* members = object.asObject();
  if (!members) return object;
  JSONValue::Object copy = *members;
  for (std::string_view key : keys) {
    if (auto found = copy.find(key); found != copy.end()) copy.erase(found);
  }
  return JSONValue(std::move(copy));
}

JSONValue with(const JSONValue& object, std::string_view key, JSONValue value) {
  const JSONValue::Object* members = object.asObject();
  if (!members) return object;
  JSONValue::Object copy = *members;
  copy.insert_or_assign(std::string(key), std::move(value));
  return JSONValue(std::move(copy));
}

}  // namespace vx::ProjectJSON
