#pragma once
// The one interface through which the tool handler reaches the application: the recorder, the
// project library and editor, export, consent and the desktop. The application implements it once;
// tests implement it over in-memory projects.
//
// The handler calls every operation from the thread of the connection that carried the tool call,
// at most one project tool and one UI tool at a time (status and the gates excepted, which may run
// beside them); an implementation moves to its own main thread where it needs to. Operations that
// the interface calls blocking may wait for the user, timers, capture, rendering or export.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mcp/Handler/ExportOutcome.h"
#include "mcp/Handler/ProjectRef.h"
#include "mcp/Handler/RecordRequest.h"
#include "mcp/Handler/RecorderPhase.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolCaller.h"
#include "mcp/MCPToolError.h"
#include "mcp/Socket/PeerIdentity.h"
#include "mcp/UI/UIAction.h"
#include "mcp/UI/UIAppInfo.h"
#include "mcp/UI/UIElement.h"
#include "mcp/UI/UIScreenshot.h"

namespace vx {

// The document and the export settings pass through by reference or by result: an implementation
// and its callers include their headers.
struct DemoProject;
struct ExportSettings;

class MCPBackend {
 public:
  template <class T>
  using Result = std::expected<T, MCPToolError>;
  // Changes the document in place; a failure leaves it as it was given.
  using Change = std::function<Result<void>(DemoProject& project)>;
  using Progress = MCPToolCaller::Progress;
  // Whether the agent that asked for a long operation has gone (cancelled the call or hung up);
  // callable from any thread. Empty: it never goes.
  using Abandoned = std::function<bool()>;

  virtual ~MCPBackend() = default;

  // Agent access is switched on in the application's settings.
  virtual bool isEnabled() const = 0;
  virtual RecorderPhase phase() const = 0;
  // Of the current recording, pauses not counted.
  virtual double recordedSeconds() const = 0;
  // Blocks until the application can serve tools.
  virtual void waitUntilReady() = 0;

  // Whether this client may control the application: from the user's stored decision, or asked
  // now and stored. `client` is the name the client declared; `peer` is who is on the socket (the
  // bridge process and the program that started it), so that a decision can be bound to more
  // than a name anyone may declare.
  virtual bool consent(const std::string& client, const PeerIdentity& peer) = 0;
  // Whether the client may click and type in other applications; asked only for the UI tools,
  // after `consent`.
  virtual bool uiConsent(const std::string& client, const PeerIdentity& peer) = 0;

  // The application's state for the status tool, passed to the agent unchanged.
  virtual JSONValue status() = 0;
  // What can be recorded, with the ids RecordRequest takes. A failure is the system's description.
  virtual std::expected<JSONValue, std::string> listSources() = 0;

  // Starts recording for the named client; returns once recording has begun (after the countdown)
  // with the id of that recording. permissionMissing, notFound (unknown source id), failed.
  virtual Result<std::string> startRecording(const RecordRequest& request, const std::string& client) = 0;
  // Stops the recording, builds and saves its project (Auto Polish included). notRecording while
  // nothing records or the countdown runs; failed.
  virtual Result<ProjectRef> stopRecording() = 0;
  // The project built from the recording with that id after it was stopped by other means (the
  // user's stop button); blocks while it is still being built. notRecording when the recording was
  // thrown away, failed when its project could not be built.
  virtual Result<ProjectRef> projectOfRecording(const std::string& recordingID) = 0;
  virtual Result<void> pause() = 0;   // notRecording
  virtual Result<void> resume() = 0;  // notRecording when nothing records or it is not paused
  // Stops in any phase and throws the recording away.
  virtual void cancel() = 0;

  // Saved projects, newest first, at most `limit`.
  virtual std::vector<ProjectRef> listProjects(std::int64_t limit) = 0;
  // Opens the project in the editor. notFound, failed.
  virtual Result<DemoProject> open(const std::string& projectID) = 0;
  // The project's document as it stands, without opening it or changing what the editor shows:
  // the open project's when it is that one, else the one saved in its package. notFound, failed.
  virtual Result<DemoProject> read(const std::string& projectID) = 0;
  // Opens the project and runs `change` once on its document, before returning, as one undoable
  // edit named `label` that is saved like any other. The change's own failure passes on unchanged
  // and leaves the document as it was. Gives the document after the change.
  virtual Result<DemoProject> edit(const std::string& projectID, const std::string& label,
                                   const Change& change) = 0;
  // One of the long actions "transcribe", "hide_secrets", "draft_voiceover_script",
  // "generate_voiceover", applied as one edit named `label`; gives the line shown to the agent.
  // invalidArguments, needsVoiceKey, failed.
  virtual Result<std::string> runAsync(const std::string& action, const JSONValue& options,
                                       const std::string& projectID, const std::string& label) = 0;
  // A PNG of the finished video at `time`, its longer edge at most `maxWidth` pixels, drawn from the
  // document `read` gives; the editor is left as it is.
  virtual Result<std::vector<std::uint8_t>> renderFrame(const std::string& projectID, double time,
                                                        std::int64_t maxWidth) = 0;
  // Moves a written export to where it belongs and gives the path it has there; called once, off
  // the main thread, before the export is reported done.
  using Placement =
      std::function<std::expected<std::filesystem::path, MCPToolError>(const std::filesystem::path& written)>;
  // Opens the project and exports it as the editor's export sheet does, writing exactly `to`, then
  // hands the file to `place` and describes it where it was placed. `progress` may be called from
  // any thread until this returns. Once `abandoned` says the agent has gone, the export stops as
  // the person's Stop stops it, with nothing written at `to`. busy, failed.
  virtual Result<ExportOutcome> export_(const std::string& projectID, const ExportSettings& settings,
                                        const std::filesystem::path& to, const Placement& place,
                                        const Progress& progress, const Abandoned& abandoned) = 0;

  // Opens the application (by name or id), brings it to the front and describes it.
  virtual Result<UIAppInfo> uiOpenApp(const std::string& app) = 0;
  // The clickable elements of the application's windows.
  virtual Result<std::vector<UIElement>> uiElements(const std::string& app) = 0;
  // Performs the action with the real pointer and keyboard; returns when it is done.
  virtual Result<void> uiPerform(const UIAction& action) = 0;
  // The application's front window, or the main display without an app; longer edge at most
  // `maxWidth` pixels.
  virtual Result<UIScreenshot> uiScreenshot(const std::optional<std::string>& app, std::int64_t maxWidth) = 0;
};

}  // namespace vx
