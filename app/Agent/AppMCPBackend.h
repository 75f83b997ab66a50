#pragma once
// The application's side of the agent tools. The tool handler calls each operation on the thread
// of the connection that carried the call; every look at the model and every change of it runs on
// the main thread through the main queue, and only the calling thread waits meanwhile. Waits for
// the recorder (a start's deadline, a cancel's 5 s) look at the model on the main thread every
// tenth of a second of the backend's clock; the main thread never sleeps.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/Agent/ProjectIndex.h"
#include "capture/CaptureTarget.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/AspectLock.h"
#include "mcp/Handler/MCPBackend.h"

namespace vx {

class AgentErrorHold;
class AppModel;
class Clock;
class MainQueue;
class MCPConsent;
class StillRenderer;

class AppMCPBackend final : public MCPBackend {
 public:
  struct Device {
    std::string id;
    std::string name;
  };
  // What the backend asks of the rest of the application and the desktop; empty members take the
  // running application's own.
  struct Environment {
    std::function<void(const CaptureTarget&, AspectLock, std::optional<std::uint32_t>)> startForAgent;
    // The shell gives it; empty: no window is brought up.
    std::function<void()> showMainWindow;
    // The WM_CLASS classes of the open windows.
    std::function<std::vector<std::string>()> runningApplications;
    std::function<std::optional<double>(std::uint32_t displayID)> displayScale;
    std::function<std::vector<Device>()> cameras;
    std::function<std::vector<Device>()> microphones;
    // Locales the installed speech models cover.
    std::function<bool(const std::string& locale)> transcribes;
    // Times the waits for the recorder (a start's deadline, a cancel's 5 s); null: the host clock.
    const Clock* clock = nullptr;
    // Holds the person's error alert while an operation answers the agent; null: none.
    AgentErrorHold* errors = nullptr;
  };

  static constexpr const char* kNoPackage = "The project has no package.";
  static constexpr const char* kExporting = "Vexmara is already exporting.";
  static constexpr const char* kNoUI =
      "Clicking and typing in other apps isn't available in this version of Vexmara.";
  static constexpr const char* kPNGFailed = "PNG encoding failed.";
  static constexpr const char* kAlreadyPaused = "The recording is already paused.";
  static constexpr const char* kCountdownBeforePause =
      "The countdown is still running; wait for it, then pause.";

  // All outlive the backend.
  AppMCPBackend(AppModel& model, MainQueue& mainQueue, MCPConsent& consent);
  AppMCPBackend(AppModel& model, MainQueue& mainQueue, MCPConsent& consent, Environment environment);
  ~AppMCPBackend() override;

  bool isEnabled() const override;
  RecorderPhase phase() const override;
  double recordedSeconds() const override;
  void waitUntilReady() override {}
  bool consent(const std::string& client, const PeerIdentity& peer) override;
  bool uiConsent(const std::string&, const PeerIdentity&) override { return true; }

  JSONValue status() override;
  std::expected<JSONValue, std::string> listSources() override;

  Result<std::string> startRecording(const RecordRequest& request, const std::string& client) override;
  Result<ProjectRef> stopRecording() override;
  Result<ProjectRef> projectOfRecording(const std::string& recordingID) override;
  Result<void> pause() override;
  Result<void> resume() override;
  void cancel() override;

  std::vector<ProjectRef> listProjects(std::int64_t limit) override;
  Result<DemoProject> open(const std::string& projectID) override;
  Result<DemoProject> read(const std::string& projectID) override;
  Result<DemoProject> edit(const std::string& projectID, const std::string& label,
                           const Change& change) override;
  Result<std::string> runAsync(const std::string& action, const JSONValue& options,
                               const std::string& projectID, const std::string& label) override;
  Result<std::vector<std::uint8_t>> renderFrame(const std::string& projectID, double time,
                                                std::int64_t maxWidth) override;
  Result<ExportOutcome> export_(const std::string& projectID, const ExportSettings& settings,
                                const std::filesystem::path& to, const Placement& place,
                                const Progress& progress, const Abandoned& abandoned) override;

  Result<UIAppInfo> uiOpenApp(const std::string&) override;
  Result<std::vector<UIElement>> uiElements(const std::string&) override;
  Result<void> uiPerform(const UIAction&) override;
  Result<UIScreenshot> uiScreenshot(const std::optional<std::string>&, std::int64_t) override;

 private:
  // A project's document with its package, as a read sees it.
  struct Document {
    DemoProject project;
    std::optional<ProjectPackage> package;
  };
  // The open project's when it is that one (a copy), else its saved package's; the editor is left
  // as it is.
  Result<Document> readDocument(const std::string& projectID);

  // Main thread.
  void restoreAspect();
  std::optional<ProjectRef> openProjectRef() const;
  // The open project just made by a take, with what its recording lost; on the main thread, with a
  // project open.
  ProjectRef takeRef() const;
  void waitForIdle(double seconds);
  Result<std::string> runJob(const std::string& action, const JSONValue& options,
                             const std::string& projectID);

  AppModel& model_;
  MainQueue& queue_;
  MCPConsent& consent_;
  Environment env_;
  ProjectIndex index_;
  std::unique_ptr<StillRenderer> stills_;
  // Main thread: the aspect lock in force before the last agent start.
  std::optional<AspectLock> aspectToRestore_;
  // Main thread: the project open when the last agent recording started, by recording id.
  std::string startedRecording_;
  std::optional<std::string> projectBeforeRecording_;
};

}  // namespace vx
