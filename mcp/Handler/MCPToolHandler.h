#pragma once
// The application's end of every agent tool call: decides whether the call may run (tool known,
// agent access on, client allowed, one export at a time), queues it behind earlier calls of its
// family, runs it against the backend and turns every outcome into one tool result. It keeps the
// project it showed last, so that a document shown again is not written again.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "mcp/JSONValue.h"
#include "mcp/MCPToolCaller.h"
#include "mcp/MCPToolError.h"
#include "mcp/Socket/PeerIdentity.h"
#include "mcp/TurnHolder.h"
#include "mcp/Turnstile.h"
#include "platform/dispatch/Clock.h"

namespace vx {

class MCPBackend;
class ProjectViewCache;

class MCPToolHandler {
 public:
  using Progress = MCPToolCaller::Progress;
  // Whether the caller of a running call has gone; asked between the steps of a long wait.
  using Abandoned = std::function<bool()>;

  // `clock` times record_for's polling and the UI tools' hold; it must outlive the handler.
  explicit MCPToolHandler(std::unique_ptr<MCPBackend> backend, const Clock& clock = hostClock());
  ~MCPToolHandler();

  // Runs one call to its end and gives its tool result; never fails. Safe to call from several
  // threads at once (one per connection): project tools run one at a time in arrival order, and
  // so do UI tools, while status answers at once and the reads (list_projects, get_project,
  // list_export_presets, render_frame) answer during an export, a record_for or a start's
  // countdown. `client` is the name the client declared, `peer` who is on the socket.
  JSONValue call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                 const PeerIdentity& peer, const Progress& progress, const Abandoned& abandoned = {});

  MCPBackend& backend() { return *backend_; }
  // Calls that have passed the gates and wait for their turn.
  std::size_t projectCallsWaiting() const { return projectTurn_.waiting(); }
  std::size_t uiCallsWaiting() const { return uiTurn_.waiting(); }

 private:
  std::expected<JSONValue, MCPToolError> route(std::string_view tool, const JSONValue& arguments,
                                               const std::string& client, const PeerIdentity& peer,
                                               const Progress& progress, const Abandoned& abandoned);
  enum class TurnWait { entered, goesPast, abandoned };
  // Waits for the turn, telling the caller each whole second why; a `read` stops waiting (goesPast)
  // once a long call holds the turn.
  TurnWait waitForTurn(Turnstile& turn, const TurnHolder& holder, const Progress& progress,
                       const Abandoned& abandoned, bool read);
  // Takes the export flag; false when another export holds it.
  bool beginExport();
  void endExport();
  // Whether an export, a take or a start holds the project turn, which the reads then go past.
  bool longCallHoldsTurn();
  void setLongCallHoldsTurn(bool holds);

  std::unique_ptr<MCPBackend> backend_;
  const Clock& clock_;
  std::mutex exportMutex_;
  bool exporting_ = false;
  bool longCallHoldsTurn_ = false;
  Turnstile projectTurn_;
  Turnstile uiTurn_;
  TurnHolder projectHolder_;
  TurnHolder uiHolder_;
  std::unique_ptr<ProjectViewCache> views_;
};

}  // namespace vx
