#include "bridge/BridgeOutput.h"

#include <unistd.h>

#include "mcp/Socket/WriteAll.h"

namespace vx {

void BridgeOutput::emit(std::string_view message) {
  // The message and its line feed go out gathered: a large result is not copied once more.
  const std::lock_guard hold(lock_);
  (void)writeAllToStream(STDOUT_FILENO, message, "\n");
}

void BridgeOutput::log(std::string_view text) {
  std::string line = "vexmara-mcp: ";
  line.append(text);
  line.push_back('\n');
  (void)writeAllToStream(STDERR_FILENO, line);
}

}  // namespace vx
