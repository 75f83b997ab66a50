#pragma once
// An MCPBackend over in-memory projects and a scripted recorder on virtual time, for the tool
// handler's tests. Every operation is logged by name in call order; a test can hold any operation
// at its start (to line calls up behind it) with `block`.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/Project/DemoProject.h"
#include "mcp/Handler/MCPBackend.h"
#include "platform/dispatch/Clock.h"

namespace vx::testing {

// Virtual time that moves only when someone sleeps: a sleep jumps the time to its deadline at
// once, so waits of minutes take no real time and their length can be checked exactly.
class SteppingClock final : public Clock {
 public:
  std::chrono::nanoseconds now() const override;
  bool sleepUntil(std::chrono::nanoseconds deadline, std::stop_token stop) const override;
  void advanceSeconds(double seconds);
  double secondsSinceStart() const;

 private:
  static constexpr std::chrono::nanoseconds kStart = std::chrono::seconds(1000);
  mutable std::mutex mutex_;
  mutable std::chrono::nanoseconds now_ = kStart;
};

class FakeBackend : public MCPBackend {
 public:
  // What the scripted user does to a running recording.
  struct UserAction {
    // stopAsToolStops: the user's stop lands just before the tool's own stop.
    enum class Kind { stop, cancel, pause, stopAsToolStops };
    Kind kind = Kind::stop;
    double afterSeconds = 0;  // of recorded time
  };

  explicit FakeBackend(SteppingClock& clock) : clock_(clock) {}

  // Settings of the fake, set before the calls.
  bool enabled = true;
  std::set<std::string> allowed{"Agent"};               // clients with consent
  std::set<std::string> allowedUI{"Agent"};             // clients that may click and type
  std::optional<std::string> sourcesError;              // listSources fails with this description
  std::optional<MCPToolError> startError;               // startRecording fails with this
  std::optional<UserAction> userAction;                 // what the user does while recording
  mutable std::map<std::string, DemoProject> projects;  // by upper-case id; recordings add theirs
  std::vector<UIElement> uiElementList;
  std::optional<MCPToolError> performError;  // uiPerform fails with this
  std::optional<MCPToolError> exportError;   // export_ fails with this
  bool exportThrows = false;                 // export_ writes part of its file, then throws
  UIScreenshot shot;

  // Adds a project named `name` with one clip of `seconds`, and gives its id.
  std::string addProject(const std::string& name, double seconds);

  // Holds every call of the operation `name` at its start until `release(name)`.
  void block(const std::string& name);
  void release(const std::string& name);
  // Waits (really) until an operation `name` has started `times` times in all.
  void waitForStart(const std::string& name, int times = 1);

  std::vector<std::string> log() const;
  // What the handler passed in.
  struct Seen {
    std::vector<std::pair<std::string, PeerIdentity>> consents;
    std::vector<RecordRequest> requests;
    std::vector<std::int64_t> projectLimits;
    std::vector<std::string> labels;
    std::vector<std::tuple<std::string, JSONValue, std::string>> asyncActions;  // action, options, id
    std::vector<std::pair<double, std::int64_t>> frames;                        // time, max width
    std::vector<std::pair<ExportSettings, std::filesystem::path>> exports;
    std::vector<UIAction> actions;
    std::vector<std::optional<std::string>> shots;
    std::vector<std::int64_t> shotWidths;
  };
  Seen seen() const;

  bool isEnabled() const override;
  RecorderPhase phase() const override;
  double recordedSeconds() const override;
  void waitUntilReady() override;
  bool consent(const std::string& client, const PeerIdentity& peer) override;
  bool uiConsent(const std::string& client, const PeerIdentity& peer) override;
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
  Result<UIAppInfo> uiOpenApp(const std::string& app) override;
  Result<std::vector<UIElement>> uiElements(const std::string& app) override;
  Result<void> uiPerform(const UIAction& action) override;
  Result<UIScreenshot> uiScreenshot(const std::optional<std::string>& app, std::int64_t maxWidth) override;

 private:
  // The project with that id as it is now, or notFound.
  Result<DemoProject> document(const std::string& projectID) const;
  // Logs the operation, then waits while it is blocked.
  void enter(const std::string& name) const;
  // Applies the scripted user action once its time has come; call with the mutex held.
  void runScript() const;
  double recordedLocked() const;
  ProjectRef finishRecordingLocked() const;
  static ProjectRef refOf(const DemoProject& project);

  SteppingClock& clock_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable std::vector<std::string> log_;
  std::set<std::string> blocked_;
  mutable Seen seen_;

  // The recorder.
  mutable RecorderPhase phase_ = RecorderPhase::idle;
  mutable std::chrono::nanoseconds startedAt_{};
  mutable std::chrono::nanoseconds pausedAt_{};
  mutable std::chrono::nanoseconds pausedFor_{};
  mutable int recordings_ = 0;
  mutable std::string recordingID_;
  // What a stop outside the handler left: by recording id, the project or nothing (thrown away).
  mutable std::map<std::string, std::optional<ProjectRef>> finished_;
};

}  // namespace vx::testing
