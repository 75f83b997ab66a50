// One standard-input line of the bridge through its MCP session: every line with an id gets
// exactly one answer line of compact JSON, and no line makes the session fail.
#include <atomic>

#include "fuzz/FuzzInput.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPSession.h"
#include "mcp/ToolResult.h"

namespace {

class InstantCaller final : public vx::MCPToolCaller {
 public:
  vx::JSONValue call(const std::string& tool, const vx::JSONValue&, const std::string&,
                     const Progress& progress, std::stop_token) override {
    progress(0.5, tool);
    return vx::ToolResult::ok(vx::JSONValue::object({{"tool", tool}}), "Done.");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  InstantCaller caller;
  {
    MCPSession session("fuzz", caller, [](std::span<const std::string_view> pieces) {
      std::string message;
      for (const std::string_view piece : pieces) message += piece;
      fuzz::require(message.find('\n') == std::string_view::npos, "an answer is one line");
      auto parsed = JSONValue::parse(message);
      fuzz::require(parsed && parsed->asObject(), "an answer is a JSON object");
    });
    session.receive(fuzz::text(data, size));
  }  // the session waits for its calls
  return 0;
}
