#pragma once
// The bridge's two output streams: protocol lines on standard output, diagnostics on standard error.

#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace vx {

class BridgeOutput {
 public:
  // Writes one message, its pieces joined, and a line feed to standard output; safe from any
  // thread, and messages never interleave. A failed write (the client closed its end) is dropped.
  void emit(std::span<const std::string_view> pieces);

  // "vexmara-mcp: " and the text as one line on standard error, without the lock.
  static void log(std::string_view text);

 private:
  std::mutex lock_;
};

}  // namespace vx
