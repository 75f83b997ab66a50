// The lines between the bridge and the application: a reply line reads as a reply or fails with
// the bridge's own error, a request line reads or is skipped, and whatever reads writes back as a
// line that reads to the same value.
#include "fuzz/FuzzInput.h"
#include "mcp/BridgeReply.h"
#include "mcp/BridgeRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vx;
  const std::string_view line = fuzz::text(data, size);
  if (auto reply = BridgeReply::fromLine(line)) {
    if (auto written = reply->line()) {
      fuzz::require(!written->empty() && written->back() == '\n', "a reply line ends in a line feed");
      auto again = BridgeReply::fromLine(std::string_view(*written).substr(0, written->size() - 1));
      fuzz::require(again && *again == *reply, "a reply reads back from its own line");
    }
  }
  if (auto request = BridgeRequest::fromLine(line)) {
    if (auto written = request->line()) {
      auto again = BridgeRequest::fromLine(std::string_view(*written).substr(0, written->size() - 1));
      fuzz::require(again && *again == *request, "a request reads back from its own line");
    }
  }
  return 0;
}
