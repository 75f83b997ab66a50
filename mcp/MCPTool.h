#pragma once
// One entry of the tool catalog: a tool's name, the description the agent reads and the JSON
// Schema of its arguments.

#include <string>

#include "mcp/JSONValue.h"

namespace vx {

struct MCPTool {
  std::string name;
  std::string description;
  JSONValue inputSchema;

  // The entry as an element of the tools/list answer.
  JSONValue listing() const {
    return JSONValue::object({{"name", name}, {"description", description}, {"inputSchema", inputSchema}});
  }

  bool operator==(const MCPTool&) const = default;
};

}  // namespace vx
