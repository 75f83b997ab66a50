#include "bridge/BridgeOutput.h"

#include <unistd.h>

#include "mcp/Socket/WriteAll.h"

namespace vx {

void BridgeOutput::emit(std::string_view message) {
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message);
  line.push_back('\n');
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
