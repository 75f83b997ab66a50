#include "bridge/BridgeOutput.h"

#include <unistd.h>

#include <vector>

#include "mcp/Socket/WriteAll.h"

namespace vx {

void BridgeOutput::emit(std::span<const std::string_view> pieces) {
  // The pieces and the line feed go out gathered: a large result is not copied once more.
  std::vector<std::string_view> line(pieces.begin(), pieces.end());
  line.push_back("\n");
  const std::lock_guard hold(lock_);
  (void)writeAllToStream(STDOUT_FILENO, line);
}

void BridgeOutput::log(std::string_view text) {
  std::string line = "vexmara-mcp: ";
  line.append(text);
  line.push_back('\n');
  (void)writeAllToStream(STDERR_FILENO, line);
}

}  // namespace vx
