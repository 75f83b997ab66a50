#include "mcp/Handler/MCPToolHandler.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>

#include "mcp/Handler/ArgumentLimits.h"
#include "mcp/Handler/ProjectViewCache.h"
#include "mcp/Handler/ToolCall.h"
#include "mcp/JSONSize.h"
#include "mcp/MCPToolCatalog.h"
#include "mcp/MCPToolName.h"
#include "mcp/ToolResult.h"

namespace vx {

namespace {

constexpr std::string_view kDisabledMessage = "MCP is switched off in Vexmara → Settings → MCP.";
constexpr std::string_view kBusyMessage = "Another export is running. Wait for it to finish.";
// Never read: the caller had gone.
constexpr std::string_view kGaveUpMessage = "The call was cancelled while it waited for its turn.";

bool isUITool(std::string_view tool) { return tool.starts_with("ui_"); }

// The project tools that only read: they go past a long call that holds the project turn, so that
// an agent can look at its work while a movie is written or a take records.
bool isRead(MCPToolName name) {
  return name == MCPToolName::listProjects || name == MCPToolName::getProject ||
         name == MCPToolName::listExportPresets || name == MCPToolName::renderFrame;
}

// The calls that hold the project turn for as long as a movie takes to write, a take lasts or a
// start's countdown runs.
bool isLongCall(MCPToolName name) {
  return name == MCPToolName::export_ || name == MCPToolName::recordFor ||
         name == MCPToolName::startRecording;
}

// The tools that measure the project they show against the bound as they make the reply, and say
// what to leave out when it is too large; their other replies are a few lines. Measuring again
// would walk the whole project once more.
bool measuresItsReply(std::string_view tool) {
  const std::optional<MCPToolName> name = enumFromRaw<MCPToolName>(tool);
  return name == MCPToolName::getProject || name == MCPToolName::editProject;
}

// How an agent gets a smaller result of `tool`, named by the tool's own argument where it has one.
std::string_view askForLess(std::string_view tool) {
  const std::optional<MCPToolName> name = enumFromRaw<MCPToolName>(tool);
  if (name == MCPToolName::renderFrame || name == MCPToolName::uiScreenshot)
    return "Ask for less (a smaller max_width, for one).";
  if (name == MCPToolName::listProjects || name == MCPToolName::uiElements)
    return "Ask for fewer (a smaller limit).";
  return "Ask for less.";
}

ToolOutcome runBody(MCPToolName name, const ToolCall& call) {
  using enum MCPToolName;
  switch (name) {
    case listSources:
      return RecorderTools::listSources(call);
    case startRecording:
      return RecorderTools::startRecording(call);
    case stopRecording:
      return RecorderTools::stopRecording(call);
    case pauseRecording:
      return RecorderTools::pauseRecording(call);
    case resumeRecording:
      return RecorderTools::resumeRecording(call);
    case cancelRecording:
      return RecorderTools::cancelRecording(call);
    case recordFor:
      return RecorderTools::recordFor(call);
    case listProjects:
      return ProjectTools::listProjects(call);
    case openProject:
      return ProjectTools::openProject(call);
    case getProject:
      return ProjectTools::getProject(call);
    case editProject:
      return ProjectTools::editProject(call);
    case editTimeline:
      return ProjectTools::editTimeline(call);
    case runAction:
      return ProjectTools::runAction(call);
    case renderFrame:
      return ExportTools::renderFrame(call);
    case listExportPresets:
      return ExportTools::listExportPresets(call);
    case export_:
      return ExportTools::exportProject(call);
    case uiOpenApp:
      return UITools::openApp(call);
    case uiElements:
      return UITools::elements(call);
    case uiClick:
      return UITools::click(call);
    case uiScroll:
      return UITools::scroll(call);
    case uiKeys:
      return UITools::keys(call);
    case uiScreenshot:
      return UITools::screenshot(call);
    case status:
      break;
  }
  return std::unexpected(MCPToolCatalog::unknownTool(rawValue(name)));
}

}  // namespace

MCPToolHandler::MCPToolHandler(std::unique_ptr<MCPBackend> backend, const Clock& clock)
    : backend_(std::move(backend)), clock_(clock), views_(std::make_unique<ProjectViewCache>()) {}

MCPToolHandler::~MCPToolHandler() = default;

JSONValue MCPToolHandler::call(const std::string& tool, const JSONValue& arguments, const std::string& client,
                               const PeerIdentity& peer, const Progress& progress,
                               const Abandoned& abandoned) {
  std::expected<JSONValue, MCPToolError> result;
  try {
    result = route(tool, arguments, client, peer, progress, abandoned);
  } catch (const std::exception& error) {
    // A backend that throws instead of answering: the agent still gets a result.
    result = std::unexpected(MCPToolError(MCPErrorCode::failed, error.what()));
  }
  if (!result) return ToolResult::failure(result.error());
  // The tools that can make a large result say what to leave out; this is for all the others.
  if (!measuresItsReply(tool) && !ToolResult::sizeWithinLimit(*result)) {
    const std::size_t bytes = *JSONSize::compact(*result, SIZE_MAX);
    return ToolResult::failure(MCPToolError(
        MCPErrorCode::failed,
        fmt::format("The result of {} would be {}, more than the {} an agent's client reads at once. {}",
                    tool, ToolResult::megabytes(bytes), ToolResult::megabytes(ToolResult::kMostBytes),
                    askForLess(tool))));
  }
  return std::move(*result);
}

std::expected<JSONValue, MCPToolError> MCPToolHandler::route(
    std::string_view tool, const JSONValue& arguments, const std::string& client, const PeerIdentity& peer,
    const Progress& progress, const Abandoned& abandoned) {
  if (!MCPToolCatalog::named(tool)) return std::unexpected(MCPToolCatalog::unknownTool(tool));
  const std::optional<MCPToolName> name = enumFromRaw<MCPToolName>(tool);
  if (!name) return std::unexpected(MCPToolCatalog::unknownTool(tool));
  if (*name == MCPToolName::status) return ToolResult::ok(backend_->status(), "Vexmara status");

  backend_->waitUntilReady();
  if (!backend_->isEnabled()) {
    return std::unexpected(MCPToolError(MCPErrorCode::mcpDisabled, std::string(kDisabledMessage)));
  }
  if (!backend_->consent(client, peer)) {
    return std::unexpected(
        MCPToolError(MCPErrorCode::consentDenied,
                     client + " isn't allowed to control Vexmara. Allow it in Vexmara → Settings → MCP."));
  }
  const bool ui = isUITool(tool);
  if (ui && !backend_->uiConsent(client, peer)) {
    return std::unexpected(MCPToolError(
        MCPErrorCode::consentDenied,
        client + " isn't allowed to click and type in other apps. Allow it in Vexmara → Settings → MCP."));
  }

  // Before the turnstile: an oversized call must not hold up the calls behind it.
  if (auto oversized = ArgumentLimits::violation(tool, arguments))
    return std::unexpected(std::move(*oversized));

  const bool isExport = *name == MCPToolName::export_;
  if (isExport && !beginExport()) {
    return std::unexpected(MCPToolError(MCPErrorCode::busy, std::string(kBusyMessage)));
  }
  // The flag goes last, after the turn, on every way out.
  struct EndExport {
    MCPToolHandler& handler;
    bool isExport;
    ~EndExport() {
      if (isExport) handler.endExport();
    }
  } const endExport{*this, isExport};

  Turnstile& turn = ui ? uiTurn_ : projectTurn_;
  TurnHolder& holder = ui ? uiHolder_ : projectHolder_;
  const bool read = isRead(*name);
  bool entered = false;
  if (!(read && longCallHoldsTurn())) {
    switch (waitForTurn(turn, holder, progress, abandoned, read)) {
      case TurnWait::entered:
        entered = true;
        break;
      case TurnWait::goesPast:
        break;
      case TurnWait::abandoned:
        // A caller that gave up while it waited has nobody to answer; its change is not made.
        return std::unexpected(MCPToolError(MCPErrorCode::failed, std::string(kGaveUpMessage)));
    }
  }
  if (entered) holder.take(tool);
  const bool isLong = entered && isLongCall(*name);
  if (isLong) setLongCallHoldsTurn(true);
  // Released on every way out of the body, before the result is handed back.
  struct Release {
    MCPToolHandler& handler;
    Turnstile& turn;
    TurnHolder& holder;
    bool entered;
    bool isLong;
    ~Release() {
      if (isLong) handler.setLongCallHoldsTurn(false);
      if (entered) {
        holder.clear();
        turn.leave();
      }
    }
  } const release{*this, turn, holder, entered, isLong};
  // The holder's reports also tell the calls waiting behind it how far it has come.
  const Progress reporting = [&](double fraction, std::string_view message) {
    if (entered) holder.reported(message);
    if (progress) progress(fraction, message);
  };
  const ToolCall call{*backend_, clock_,   *views_, arguments, client, client + ": " + std::string(tool),
                      reporting, abandoned};
  return runBody(*name, call);
}

MCPToolHandler::TurnWait MCPToolHandler::waitForTurn(Turnstile& turn, const TurnHolder& holder,
                                                     const Progress& progress, const Abandoned& abandoned,
                                                     bool read) {
  const std::chrono::nanoseconds since = clock_.now();
  std::int64_t told = 0;
  TurnWait outcome = TurnWait::entered;
  const bool got = turn.enter([&] {
    if (abandoned && abandoned()) {
      outcome = TurnWait::abandoned;
      return false;
    }
    // A read that queued behind a short call goes past the long one that took the turn after it.
    if (read && longCallHoldsTurn()) {
      outcome = TurnWait::goesPast;
      return false;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(clock_.now() - since).count();
    if (waited > told && progress) {
      told = waited;
      progress(0, holder.waitingMessage(waited));
    }
    return true;
  });
  return got ? TurnWait::entered : outcome;
}

bool MCPToolHandler::beginExport() {
  std::lock_guard lock(exportMutex_);
  if (exporting_) return false;
  exporting_ = true;
  return true;
}

void MCPToolHandler::endExport() {
  std::lock_guard lock(exportMutex_);
  exporting_ = false;
}

bool MCPToolHandler::longCallHoldsTurn() {
  std::lock_guard lock(exportMutex_);
  return longCallHoldsTurn_;
}

void MCPToolHandler::setLongCallHoldsTurn(bool holds) {
  std::lock_guard lock(exportMutex_);
  longCallHoldsTurn_ = holds;
}

}  // namespace vx
