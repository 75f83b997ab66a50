#include "mcp/Project/ProjectJSON.h"

#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx::ProjectJSON {
namespace {

template <class T>
void cap(CowVector<T>& list, std::size_t kept) {
  if (list.size() <= kept) return;
  list.assign(std::vector<T>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept)));
}

}  // namespace

std::expected<JSONValue, std::string> encode(const DemoProject& project) {
  auto bytes = ProjectPackage::encode(project);
  if (!bytes) return std::unexpected(bytes.error().message());
  auto tree = JSONValue::parse(*bytes);
  if (!tree) return std::unexpected(tree.error().message());
  return std::move(*tree);
}

DemoProject withoutRecordedBulk(const DemoProject& project, std::size_t eventsKept) {
  DemoProject light = project;
  light.metadata.cursorSamples = {};
  light.metadata.rawCursorSamples.reset();
  light.metadata.micLevels = {};
  cap(light.metadata.clicks, eventsKept);
  cap(light.metadata.keystrokes, eventsKept);
  return light;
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
