#pragma once
// The bridge's side of one tool call: reaches the running application over its socket (starting
// it when no one listens), relays the call and its progress, and returns the tool result.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/MCPToolCaller.h"
#include "mcp/Socket/BufferPool.h"

namespace vx {

// The application a call started, watched while the call waits for it to listen.
class StartedApp {
 public:
  virtual ~StartedApp() = default;
  // Why the program ended without coming up, once it has ("Vexmara ended as it started: <the last
  // line it wrote to its standard error>"); nothing while it runs, and nothing when it ended having
  // handed its launch to a copy already starting.
  virtual std::optional<std::string> failure() = 0;
};

class BridgeCaller final : public MCPToolCaller {
 public:
  // Asks the system to start the application; returns when the system has answered: nothing when
  // the application cannot be started at all (the reason is the launcher's to report), else the
  // program started (null: not watched).
  using LaunchApp = std::function<std::optional<std::unique_ptr<StartedApp>>()>;

  static constexpr std::chrono::milliseconds retryInterval{250};
  static constexpr std::string_view unreachableMessage =
      "Couldn't reach Vexmara. Make sure it is installed beside vexmara-mcp and opens normally.";
  static constexpr std::string_view closedMidCallMessage = "Vexmara closed the connection mid-call.";
  static constexpr std::string_view notAToolResultMessage =
      "Vexmara's answer was not a tool result (a JSON object).";

  // `timeout`: how long to keep trying to connect after launchApp has returned.
  BridgeCaller(std::filesystem::path socket, LaunchApp launchApp, std::chrono::duration<double> timeout)
      : socket_(std::move(socket)), launchApp_(std::move(launchApp)), timeout_(timeout) {}

  // One connection per call, one request with id 1 on it. Never fails: whatever goes wrong is an
  // app_unreachable failure result, and an answer that is not an object is a failed one. A
  // cancelled call closes its connection, so the application sees the call end.
  JSONValue call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                 const Progress& progress, std::stop_token cancelled) override;
  // The same call; the application's result is checked and passed on as the text it sent.
  ResultText callText(const std::string& tool, const JSONValue& arguments, const std::string& client,
                      const Progress& progress, std::stop_token cancelled) override;
  // Keeps the line buffer of a sent result for the next call's reply.
  void recycle(ResultText sent) override;

 private:
  std::filesystem::path socket_;
  LaunchApp launchApp_;
  std::chrono::duration<double> timeout_;
  // One spare: concurrent screenshot-sized results are rare, and every buffer kept stays resident.
  BufferPool lines_{1};
};

}  // namespace vx
