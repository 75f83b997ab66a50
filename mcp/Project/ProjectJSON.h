#pragma once
// The document as a JSON tree, written exactly as "project.json" is, for the agent's view of it and
// the patches against that view.

#include <cstddef>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ProjectJSON {

// The package's encoding read back as a tree; the encoder's or the reader's sentence on failure.
std::expected<JSONValue, std::string> encode(const DemoProject& project);

// The document with the recording's pointer samples, raw pointer samples and microphone levels
// emptied and its clicks and keystrokes cut to their first `eventsKept`: neither the view nor a
// patch uses them whole, and an hour of samples would be written and read only to be thrown away.
DemoProject withoutRecordedBulk(const DemoProject& project, std::size_t eventsKept);

// The object without `keys`; any other value unchanged.
JSONValue without(const JSONValue& object, std::initializer_list<std::string_view> keys);

// The object with `key` set to `value` (replacing any value of that name); any other value unchanged.
JSONValue with(const JSONValue& object, std::string_view key, JSONValue value);

}  // namespace vx::ProjectJSON
