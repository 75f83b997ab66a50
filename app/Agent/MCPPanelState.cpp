#include "app/Agent/MCPPanelState.h"

#include "app/Model/ProgramFiles.h"

namespace vx::MCPPanelState {

namespace {
constexpr const char* kBridgeName = "vexmara-mcp";
}

std::filesystem::path bridgePath(const std::filesystem::path& executable) {
  return executable.parent_path() / kBridgeName;
}

std::filesystem::path bridgePath() {
  // The bridge sits beside the launcher, not beside the application's private image.
  const auto executable = ProgramFiles::ownLauncher();
  if (!executable) return std::filesystem::path(kBridgeName);
  return bridgePath(*executable);
}

std::string copyLabel(std::string_view title, const std::optional<std::string>& copied) {
  if (copied && *copied == title) return "Copied";
  return "Copy for " + std::string(title);
}

std::vector<Row> rows(const std::vector<ConsentClient>& clients) {
  std::vector<Row> out;
  for (const bool allowed : {true, false}) {
    for (const auto& client : clients) {
      if (client.allowed == allowed)
        out.push_back({client.name, client.program, allowed ? kAllowed : kNotAllowed});
    }
  }
  return out;
}

}  // namespace vx::MCPPanelState
