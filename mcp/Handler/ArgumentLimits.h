#pragma once
// The sizes beyond which an agent's arguments are refused before the call waits for its turn: a
// patch of hundreds of megabytes, or a name as long as a book, would hold every project tool up
// for minutes while it is read, merged and checked.

#include <cstddef>
#include <optional>
#include <string_view>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx::ArgumentLimits {

// The patch of edit_project, as compact JSON.
constexpr std::size_t kMostPatchBytes = std::size_t{4} << 20;
// Every other tool's arguments together, as compact JSON.
constexpr std::size_t kMostArgumentBytes = std::size_t{1} << 20;
// Each text among the arguments, and the project name a patch gives.
constexpr std::size_t kMostTextCharacters = 4096;
// Values in a patch, counted whole (a redaction track followed frame by frame for half an hour has
// about 400,000): within its bytes a patch of a million empty items would take the application half
// a minute to merge and read. The document's edited lists in it hold at most
// DocumentLimits::kMostItems each, as a document does.
constexpr std::size_t kMostPatchValues = 500000;

// The first limit the arguments break: invalidPatch for the patch of edit_project, invalidArguments
// for anything else; nothing when everything fits.
std::optional<MCPToolError> violation(std::string_view tool, const JSONValue& arguments);

}  // namespace vx::ArgumentLimits
