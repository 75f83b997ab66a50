#pragma once
// The settings of one agent export: a preset by id, the document's own settings, or those
// changed by a custom size, frame rate, codec and container.

#include <expected>
#include <string>

#include "core/Project/ExportSettings.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::ExportSettingsReading {

struct Choice {
  ExportSettings settings;
  // The preset's name, or "<width>x<height>": the second half of the default file name.
  std::string presetName;
  bool operator==(const Choice&) const = default;
};

// Fails with notFound for an unknown preset id, invalidArguments for an unknown codec or container
// and for a custom size or frame rate outside the catalog's ranges.
std::expected<Choice, MCPToolError> read(const JSONValue& arguments, const DemoProject& project);

}  // namespace vx::ExportSettingsReading
