#include "mcp/Project/ProjectJSON.h"

#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/JSONDocument.h"

namespace vx::ProjectJSON {
namespace {

template <class T>
void cap(CowVector<T>& list, std::size_t kept) {
  if (list.size() <= kept) return;
  list.assign(std::vector<T>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept)));
}

// The value of `node` as a tree of JSONValues. The document's members come sorted and each key
// once, as an object's map keeps them, so each goes in at the end.
JSONValue valueOf(const JSONDocument& document, const JSONNode& node) {
  switch (node.kind) {
    case JSONNode::Kind::null:
      return JSONValue();
    case JSONNode::Kind::boolean:
      return JSONValue(node.boolean);
    case JSONNode::Kind::signedInteger:
    case JSONNode::Kind::unsignedInteger:
    case JSONNode::Kind::floating:
      return JSONValue(node.asDouble());
    case JSONNode::Kind::string:
      return JSONValue(std::string(node.text()));
    case JSONNode::Kind::array: {
      JSONValue::Array elements;
      elements.reserve(node.count);
      for (std::size_t i = 0; i < node.count; ++i)
        elements.push_back(valueOf(document, document.element(node, i)));
      return JSONValue(std::move(elements));
    }
    case JSONNode::Kind::object: {
      JSONValue::Object members;
      for (const JSONMember* m = document.membersBegin(node); m != document.membersEnd(node); ++m)
        members.emplace_hint(members.end(), m->key(), valueOf(document, document.node(*m)));
      return JSONValue(std::move(members));
    }
  }
  return JSONValue();
}

}  // namespace

std::expected<JSONValue, std::string> encode(const DemoProject& project) {
  auto bytes = ProjectPackage::encode(project);
  if (!bytes) return std::unexpected(bytes.error().message());
  // The encoder's text is read by the document layer's parser, far quicker than the protocol's
  // reader; what that parser refuses gets the protocol reader's own account of why.
  if (auto document = JSONDocument::parse(*bytes, JSONValue::kMaxDepth))
    return valueOf(*document, document->root());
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
