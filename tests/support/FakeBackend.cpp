#include "tests/support/FakeBackend.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

namespace vx::testing {

using namespace std::chrono;

nanoseconds SteppingClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

bool SteppingClock::sleepUntil(nanoseconds deadline, std::stop_token) const {
  std::lock_guard lock(mutex_);
  now_ = std::max(now_, deadline);
  return true;
}

void SteppingClock::advanceSeconds(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += duration_cast<nanoseconds>(duration<double>(seconds));
}

double SteppingClock::secondsSinceStart() const { return duration<double>(now() - kStart).count(); }

std::string FakeBackend::addProject(const std::string& name, double seconds) {
  DemoProject project;
  project.id = UUID::random();
  project.name = name;
  project.timeline = Timeline("recording.mov", seconds);
  project.assetDurations = {{"recording.mov", seconds}};
  const std::string id = project.id.uuidString();
  std::lock_guard lock(mutex_);
  projects[id] = std::move(project);
  return id;
}

void FakeBackend::block(const std::string& name) {
  std::lock_guard lock(mutex_);
  blocked_.insert(name);
}

void FakeBackend::release(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    blocked_.erase(name);
  }
  changed_.notify_all();
}

void FakeBackend::waitForStart(const std::string& name, int times) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return std::ranges::count(log_, name) >= times; });
}

std::vector<std::string> FakeBackend::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

FakeBackend::Seen FakeBackend::seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

void FakeBackend::enter(const std::string& name) const {
  std::unique_lock lock(mutex_);
  log_.push_back(name);
  changed_.notify_all();
  changed_.wait(lock, [&] { return !blocked_.contains(name); });
}

ProjectRef FakeBackend::refOf(const DemoProject& project) {
  return ProjectRef{project.id.uuidString(), project.name, "/projects/" + project.name + ".vexmara",
                    project.timeline.duration(), project.createdAt};
}

double FakeBackend::recordedLocked() const {
  if (phase_ != RecorderPhase::recording && phase_ != RecorderPhase::paused) return 0;
  const nanoseconds end = phase_ == RecorderPhase::paused ? pausedAt_ : clock_.now();
  return duration<double>(end - startedAt_ - pausedFor_).count();
}

ProjectRef FakeBackend::finishRecordingLocked() const {
  DemoProject project;
  project.id = UUID::random();
  project.name = fmt::format("Recording {}", recordings_);
  const double seconds = recordedLocked();
  project.timeline = Timeline("recording.mov", seconds);
  projects[project.id.uuidString()] = project;
  phase_ = RecorderPhase::idle;
  return refOf(project);
}

void FakeBackend::runScript() const {
  if (!userAction || (phase_ != RecorderPhase::recording && phase_ != RecorderPhase::paused)) return;
  if (finished_.contains(recordingID_) || recordedLocked() < userAction->afterSeconds) return;
  switch (userAction->kind) {
    case UserAction::Kind::stop:
      finished_[recordingID_] = finishRecordingLocked();
      break;
    case UserAction::Kind::cancel:
      finished_[recordingID_] = std::nullopt;
      phase_ = RecorderPhase::idle;
      break;
    case UserAction::Kind::pause:
      if (phase_ == RecorderPhase::recording) {
        phase_ = RecorderPhase::paused;
        pausedAt_ = clock_.now();
      }
      break;
    case UserAction::Kind::stopAsToolStops:
      break;
  }
}

bool FakeBackend::isEnabled() const {
  enter("isEnabled");
  return enabled;
}

RecorderPhase FakeBackend::phase() const {
  std::lock_guard lock(mutex_);
  runScript();
  return phase_;
}

double FakeBackend::recordedSeconds() const {
  std::lock_guard lock(mutex_);
  runScript();
  return recordedLocked();
}

void FakeBackend::waitUntilReady() { enter("waitUntilReady"); }

bool FakeBackend::consent(const std::string& client, const PeerIdentity& peer) {
  enter("consent");
  std::lock_guard lock(mutex_);
  seen_.consents.emplace_back(client, peer);
  return allowed.contains(client);
}

bool FakeBackend::uiConsent(const std::string& client, const PeerIdentity&) {
  enter("uiConsent");
  return allowedUI.contains(client);
}

JSONValue FakeBackend::status() {
  enter("status");
  return JSONValue::object({{"version", "test"}, {"recorder", rawValue(phase())}});
}

std::expected<JSONValue, std::string> FakeBackend::listSources() {
  enter("listSources");
  if (sourcesError) return std::unexpected(*sourcesError);
  return JSONValue::object({{"displays", JSONValue::array({JSONValue::object({{"id", "display-1"}})})}});
}

MCPBackend::Result<std::string> FakeBackend::startRecording(const RecordRequest& request,
                                                            const std::string&) {
  enter("startRecording");
  {
    std::lock_guard lock(mutex_);
    seen_.requests.push_back(request);
    if (startError) return std::unexpected(*startError);
    phase_ = RecorderPhase::countdown;
  }
  clock_.advanceSeconds(static_cast<double>(request.countdown));
  std::lock_guard lock(mutex_);
  phase_ = RecorderPhase::recording;
  startedAt_ = clock_.now();
  pausedFor_ = {};
  recordingID_ = fmt::format("REC-{}", ++recordings_);
  return recordingID_;
}

MCPBackend::Result<ProjectRef> FakeBackend::stopRecording() {
  enter("stopRecording");
  std::lock_guard lock(mutex_);
  runScript();
  if (userAction && userAction->kind == UserAction::Kind::stopAsToolStops &&
      !finished_.contains(recordingID_) &&
      (phase_ == RecorderPhase::recording || phase_ == RecorderPhase::paused)) {
    finished_[recordingID_] = finishRecordingLocked();
  }
  if (phase_ != RecorderPhase::recording && phase_ != RecorderPhase::paused) {
    return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "Nothing is recording."));
  }
  if (phase_ == RecorderPhase::paused) {
    pausedFor_ += clock_.now() - pausedAt_;
    phase_ = RecorderPhase::recording;
  }
  return finishRecordingLocked();
}

MCPBackend::Result<ProjectRef> FakeBackend::projectOfRecording(const std::string& recordingID) {
  enter("projectOfRecording");
  std::lock_guard lock(mutex_);
  const auto found = finished_.find(recordingID);
  if (found == finished_.end() || !found->second) {
    return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "The recording was thrown away."));
  }
  return *found->second;
}

MCPBackend::Result<void> FakeBackend::pause() {
  enter("pause");
  std::lock_guard lock(mutex_);
  if (phase_ != RecorderPhase::recording) {
    return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "Nothing is recording."));
  }
  phase_ = RecorderPhase::paused;
  pausedAt_ = clock_.now();
  return {};
}

MCPBackend::Result<void> FakeBackend::resume() {
  enter("resume");
  std::lock_guard lock(mutex_);
  if (phase_ != RecorderPhase::paused) {
    return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "The recording is not paused."));
  }
  pausedFor_ += clock_.now() - pausedAt_;
  phase_ = RecorderPhase::recording;
  return {};
}

void FakeBackend::cancel() {
  enter("cancel");
  std::lock_guard lock(mutex_);
  phase_ = RecorderPhase::idle;
}

std::vector<ProjectRef> FakeBackend::listProjects(std::int64_t limit) {
  enter("listProjects");
  std::lock_guard lock(mutex_);
  seen_.projectLimits.push_back(limit);
  std::vector<ProjectRef> refs;
  for (const auto& [id, project] : projects) {
    if (static_cast<std::int64_t>(refs.size()) >= limit) break;
    refs.push_back(refOf(project));
  }
  return refs;
}

MCPBackend::Result<DemoProject> FakeBackend::open(const std::string& projectID) {
  enter("open");
  return document(projectID);
}

MCPBackend::Result<DemoProject> FakeBackend::read(const std::string& projectID) {
  enter("read");
  return document(projectID);
}

MCPBackend::Result<DemoProject> FakeBackend::document(const std::string& projectID) const {
  std::lock_guard lock(mutex_);
  const auto found = projects.find(projectID);
  if (found == projects.end()) {
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No project " + projectID + ". Call list_projects."));
  }
  return found->second;
}

MCPBackend::Result<DemoProject> FakeBackend::edit(const std::string& projectID, const std::string& label,
                                                  const Change& change) {
  enter("edit");
  std::lock_guard lock(mutex_);
  seen_.labels.push_back(label);
  const auto found = projects.find(projectID);
  if (found == projects.end()) {
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No project " + projectID + ". Call list_projects."));
  }
  DemoProject document = found->second;
  if (auto changed = change(document); !changed) return std::unexpected(changed.error());
  found->second = document;
  return document;
}

MCPBackend::Result<std::string> FakeBackend::runAsync(const std::string& action, const JSONValue& options,
                                                      const std::string& projectID,
                                                      const std::string& label) {
  enter("runAsync");
  std::lock_guard lock(mutex_);
  seen_.asyncActions.emplace_back(action, options, projectID);
  seen_.labels.push_back(label);
  return "Ran " + action + ".";
}

MCPBackend::Result<std::vector<std::uint8_t>> FakeBackend::renderFrame(const std::string& projectID,
                                                                       double time, std::int64_t maxWidth) {
  enter("renderFrame");
  std::lock_guard lock(mutex_);
  if (!projects.contains(projectID)) {
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No project " + projectID + ". Call list_projects."));
  }
  seen_.frames.emplace_back(time, maxWidth);
  return std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
}

MCPBackend::Result<ExportOutcome> FakeBackend::export_(const std::string&, const ExportSettings& settings,
                                                       const std::filesystem::path& to,
                                                       const Placement& place, const Progress& progress,
                                                       const Abandoned&) {
  enter("export");
  {
    std::lock_guard lock(mutex_);
    seen_.exports.emplace_back(settings, to);
    if (exportError) return std::unexpected(*exportError);
  }
  if (exportThrows) {
    std::ofstream(to) << "mov";
    throw std::runtime_error("Vexmara is quitting.");
  }
  if (progress) progress(0.5, "Encoding");
  std::ofstream(to) << "movie";
  auto placed = place ? place(to) : std::expected<std::filesystem::path, MCPToolError>(to);
  if (!placed) return std::unexpected(placed.error());
  return ExportOutcome{placed->string(), 5, 12.5, settings.size.width, settings.size.height};
}

MCPBackend::Result<UIAppInfo> FakeBackend::uiOpenApp(const std::string& app) {
  enter("uiOpenApp");
  if (app == "Headless") return UIAppInfo{app, "org.example.headless", std::nullopt};
  return UIAppInfo{app, "org.example." + app, UIRect{10.4, 20.5, 800, 600}};
}

MCPBackend::Result<std::vector<UIElement>> FakeBackend::uiElements(const std::string&) {
  enter("uiElements");
  std::lock_guard lock(mutex_);
  return uiElementList;
}

MCPBackend::Result<void> FakeBackend::uiPerform(const UIAction& action) {
  enter("uiPerform");
  std::lock_guard lock(mutex_);
  seen_.actions.push_back(action);
  if (performError) return std::unexpected(*performError);
  return {};
}

MCPBackend::Result<UIScreenshot> FakeBackend::uiScreenshot(const std::optional<std::string>& app,
                                                           std::int64_t maxWidth) {
  enter("uiScreenshot");
  std::lock_guard lock(mutex_);
  seen_.shots.push_back(app);
  seen_.shotWidths.push_back(maxWidth);
  return shot;
}

}  // namespace vx::testing
