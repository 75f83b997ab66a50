// Tool calls through the real handler over the in-memory backend: the first line names the tool,
// the rest are its arguments, where the text PROJECT_ID stands for the one project's id. Every call
// ends in a tool result (an object with "content"), and nothing is left waiting for a turn.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/FuzzInput.h"
#include "mcp/Handler/MCPToolHandler.h"
#include "mcp/JSONValue.h"
#include "tests/support/FakeBackend.h"

namespace {
constexpr std::string_view kProjectToken = "PROJECT_ID";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Exports land in a home of the run's own, never the user's.
  char pattern[] = "/tmp/vexmara-fuzz-home-XXXXXX";
  if (const char* home = ::mkdtemp(pattern)) ::setenv("HOME", home, 1);
  ::unsetenv("XDG_CONFIG_HOME");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  static testing::SteppingClock clock;
  static std::string projectID;
  static const std::unique_ptr<MCPToolHandler> handler = [] {
    auto backend = std::make_unique<testing::FakeBackend>(clock);
    projectID = backend->addProject("Demo", 12.5);
    return std::make_unique<MCPToolHandler>(std::move(backend), clock);
  }();
  const std::string_view input = fuzz::text(data, size);
  const std::size_t end = input.find('\n');
  if (end == std::string_view::npos) return 0;
  std::string argumentText(input.substr(end + 1));
  for (auto at = argumentText.find(kProjectToken); at != std::string::npos;
       at = argumentText.find(kProjectToken, at + projectID.size())) {
    argumentText.replace(at, kProjectToken.size(), projectID);
  }
  auto arguments = JSONValue::parse(argumentText);
  if (!arguments) return 0;
  const JSONValue result = handler->call(std::string(input.substr(0, end)), *arguments, "Fuzzer",
                                         PeerIdentity{1, 0, "/fuzz"}, [](double, std::string_view) {});
  fuzz::require(result.asObject() && result["content"] != nullptr, "every call ends in a tool result");
  fuzz::require(handler->projectCallsWaiting() == 0 && handler->uiCallsWaiting() == 0, "no call waits");
  return 0;
}
