#include "mcp/Project/AutoPolishOptions.h"

#include "mcp/JSONValueCoding.h"
#include "mcp/Project/ProjectPatch.h"

namespace vx::AutoPolishOptions {

std::expected<DirectorSettings, MCPToolError> settings(const JSONValue& options) {
  const JSONValue::Object* members = options.asObject();
  if (!members || members->empty()) return DirectorSettings::defaults();
  const MCPToolError refused{MCPErrorCode::invalidArguments,
                             "auto_polish options must be booleans named as in the tool description."};
  auto defaults = JSONValueCoding::encode(DirectorSettings::defaults());
  if (!defaults) return std::unexpected(refused);
  auto chosen = JSONValueCoding::decode<DirectorSettings>(ProjectPatch::merge(*defaults, options));
  if (!chosen) return std::unexpected(refused);
  return *chosen;
}

}  // namespace vx::AutoPolishOptions
