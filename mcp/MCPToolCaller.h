#pragma once
// What an MCP session hands each tools/call to. The bridge plugs in the caller that relays the
// call to the running application; tests plug in a fake.

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"

namespace vx {

class MCPToolCaller {
 public:
  // A progress report of a running call: a fraction (0 to 1 by convention) and a short text.
  // May be called any number of times, from any thread, before `call` returns.
  using Progress = std::function<void(double fraction, std::string_view message)>;

  virtual ~MCPToolCaller() = default;

  // Runs one tool call to its end and returns its tool result (ToolResult.h). Never fails:
  // every failure comes back as a failure result. Blocks the calling thread, which is a thread
  // of its own for each call; calls may run concurrently. Once `cancelled` is requested the call
  // ends as soon as it can, and its result is not used.
  virtual JSONValue call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                         const Progress& progress, std::stop_token cancelled) = 0;

  // A tool result as the compact JSON text of an object, ready to be placed into a message: the
  // `size` bytes of `text` from `begin`. A relay fills it straight from the line it received.
  struct ResultText {
    std::string text;
    std::size_t begin = 0;
    std::size_t size = 0;
    std::string_view json() const { return std::string_view(text).substr(begin, size); }
  };
  // `call` with its result as text. This default writes call()'s result; a result that cannot be
  // written (a NaN inside) becomes a failure result saying so. A relay overrides it to pass a
  // large result on without reading it into a tree.
  virtual ResultText callText(const std::string& tool, const JSONValue& arguments, const std::string& client,
                              const Progress& progress, std::stop_token cancelled);
  // Hands a result's text back once it has been sent, so that a caller that reads results into
  // buffers of its own can read the next one into memory it has touched before. This default drops it.
  virtual void recycle(ResultText sent) { (void)sent; }
};

}  // namespace vx
