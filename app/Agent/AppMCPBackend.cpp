#include "app/Agent/AppMCPBackend.h"

#include <algorithm>

#include "app/Agent/AgentDevices.h"
#include "app/Agent/AgentErrorHold.h"
#include "app/Agent/AgentStart.h"
#include "app/Agent/AgentStatus.h"
#include "app/Agent/AgentTargets.h"
#include "app/Agent/MCPConsent.h"
#include "app/Agent/MainThreadCall.h"
#include "app/Agent/MainThreadWait.h"
#include "app/Agent/StillRenderer.h"
#include "app/Recorder/RecorderController.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/PermissionReadings.h"
#include "appmodel/ProjectFiles.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/RecordingRoad.h"
#include "capture/CaptureEngine.h"
#include "platform/dispatch/Clock.h"

#ifndef VEXMARA_VERSION
#define VEXMARA_VERSION ""
#endif

namespace vx {

namespace {

constexpr double kCancelWaitSeconds = 5;

// Main thread: the model's error as the agent's answer, which the person is then not shown.
MCPToolError failedWith(AppModel& model, const char* fallback) {
  return {MCPErrorCode::failed, AgentErrorHold::take(model.messages(), fallback)};
}

JSONValue deviceArray(const std::vector<AppMCPBackend::Device>& devices) {
  JSONValue::Array items;
  for (const auto& device : devices)
    items.push_back(JSONValue::object({{"id", device.id}, {"name", device.name}}));
  return JSONValue(std::move(items));
}

}  // namespace

AppMCPBackend::AppMCPBackend(AppModel& model, MainQueue& mainQueue, MCPConsent& consent)
    : AppMCPBackend(model, mainQueue, consent, Environment()) {}

AppMCPBackend::AppMCPBackend(AppModel& model, MainQueue& mainQueue, MCPConsent& consent,
                             Environment environment)
    : model_(model),
      queue_(mainQueue),
      consent_(consent),
      env_(std::move(environment)),
      stills_(std::make_unique<StillRenderer>()) {
  if (!env_.startForAgent) {
    env_.startForAgent = [](const CaptureTarget& target, AspectLock aspect,
                            std::optional<std::uint32_t> display) {
      RecorderController::shared().startForAgent(target, aspect, display);
    };
  }
  if (!env_.showMainWindow) env_.showMainWindow = [] {};
  if (!env_.runningApplications)
    env_.runningApplications = [] { return AgentDevices::runningApplications(); };
  if (!env_.displayScale) env_.displayScale = [](std::uint32_t id) { return AgentDevices::displayScale(id); };
  if (!env_.cameras) env_.cameras = [] { return AgentDevices::cameras(); };
  if (!env_.microphones) env_.microphones = [] { return AgentDevices::microphones(); };
  if (!env_.clock) env_.clock = &hostClock();
}

AppMCPBackend::~AppMCPBackend() = default;

bool AppMCPBackend::isEnabled() const {
  return MainThreadCall::run(queue_, [this] { return consent_.isEnabled(); });
}

RecorderPhase AppMCPBackend::phase() const {
  return MainThreadCall::run(queue_,
                             [this] { return AgentStatus::phase(*model_.recordingRoad().captureState); });
}

double AppMCPBackend::recordedSeconds() const {
  return MainThreadCall::run(queue_, [this] { return *model_.recordingRoad().recordingDuration; });
}

bool AppMCPBackend::consent(const std::string& client, const PeerIdentity& peer) {
  return MainThreadCall::await<bool>(queue_, [this, client, program = peer.parentExecutable](auto resolve) {
    consent_.ask(client, program, resolve);
  });
}

JSONValue AppMCPBackend::status() {
  return MainThreadCall::run(queue_, [this] {
    model_.permissionReadings().refreshPermissions();
    AgentStatus::Facts facts;
    facts.version = AgentStatus::version(VEXMARA_VERSION);
    facts.mcpEnabled = consent_.isEnabled();
    facts.permissions = *model_.permissionReadings().permissionStatus;
    facts.captureState = *model_.recordingRoad().captureState;
    if (model_.document().project.get())
      facts.openProject = model_.document().project->value().id.uuidString();
    return AgentStatus::object(facts);
  });
}

std::expected<JSONValue, std::string> AppMCPBackend::listSources() {
  MainThreadCall::await<bool>(queue_, [this](auto resolve) {
    model_.permissionReadings().refreshPermissions();
    model_.recordingRoad().loadSources([resolve] { resolve(true); });
  });
  // The devices are asked off the main thread: the sound server may be slow to answer.
  const JSONValue cameras = deviceArray(env_.cameras());
  const JSONValue microphones = deviceArray(env_.microphones());
  return MainThreadCall::run(queue_, [&] {
    JSONValue::Array displays;
    JSONValue::Array windows;
    for (const CaptureSource& source : *model_.recordingRoad().sources) {
      const JSONValue width(source.size.width);
      const JSONValue height(source.size.height);
      if (source.kind == CaptureSource::Kind::display) {
        displays.push_back(JSONValue::object(
            {{"id", source.id}, {"name", source.title}, {"width", width}, {"height", height}}));
      } else if (source.kind == CaptureSource::Kind::window) {
        windows.push_back(JSONValue::object({{"id", source.id},
                                             {"title", source.title},
                                             {"app", source.subtitle.value_or(std::string())},
                                             {"width", width},
                                             {"height", height}}));
      }
    }
    return JSONValue::object({{"displays", JSONValue(std::move(displays))},
                              {"windows", JSONValue(std::move(windows))},
                              {"cameras", cameras},
                              {"microphones", microphones}});
  });
}

MCPBackend::Result<std::string> AppMCPBackend::startRecording(const RecordRequest& request,
                                                              const std::string& client) {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  if (auto refused = MainThreadCall::run(queue_, [&] {
        model_.permissionReadings().refreshPermissions();
        return AgentStart::check(*model_.permissionReadings().permissionStatus,
                                 *model_.recordingRoad().captureState, request,
                                 *model_.permissionReadings().missingDevices);
      }))
    return std::unexpected(*refused);
  MainThreadCall::await<bool>(
      queue_, [this](auto resolve) { model_.recordingRoad().loadSources([resolve] { resolve(true); }); });
  const std::vector<std::string> running = std::holds_alternative<RecordRequest::App>(request.target)
                                               ? env_.runningApplications()
                                               : std::vector<std::string>{};

  struct Begun {
    std::optional<MCPToolError> failure;
    double deadline = 0;
  };
  const Begun begun = MainThreadCall::run(queue_, [&]() -> Begun {
    // Checked again: the recorder may have left idle while the sources loaded.
    if (auto refused = AgentStart::check(*model_.permissionReadings().permissionStatus,
                                         *model_.recordingRoad().captureState, request,
                                         *model_.permissionReadings().missingDevices))
      return {*refused, 0};
    AgentTargets::Desktop desktop{
        .sources = *model_.recordingRoad().sources,
        .isRunning =
            [&running](const std::string& id) {
              return std::find(running.begin(), running.end(), id) != running.end();
            },
        .scale = env_.displayScale,
    };
    auto target = AgentTargets::resolve(request.target, desktop);
    if (!target) return {target.error(), 0};
    const RecordSettings before = *model_.recordingRoad().recordConfig;
    projectBeforeRecording_ = model_.document().project.get()
                                  ? std::optional(model_.document().project->value().id.uuidString())
                                  : std::nullopt;
    model_.recordingRoad().recordingStartedBy.set(client);
    model_.messages().errorMessage.set(std::nullopt);
    // The request's devices and countdown shape this one start: the capture takes its
    // configuration now, and the user's own values are back in the settings before this returns.
    model_.recordingRoad().recordConfig.set(AgentStart::applied(before, request));
    env_.startForAgent(*target, request.aspect, AgentTargets::countdownDisplay(*target));
    model_.recordingRoad().recordConfig.set(
        AgentStart::restored(*model_.recordingRoad().recordConfig, before, request));
    aspectToRestore_ = before.aspectLock;
    return {std::nullopt,
            env_.clock->seconds() + static_cast<double>(request.countdown) + AgentStart::kStartGrace};
  });
  if (begun.failure) return std::unexpected(*begun.failure);

  auto wait = std::make_shared<AgentStart::Wait>();
  auto outcome = std::make_shared<AgentStart::Outcome>(AgentStart::Outcome::waiting);
  MainThreadWait::until(queue_, *env_.clock, [this, wait, outcome, deadline = begun.deadline] {
    const double now = env_.clock->seconds();
    *outcome = AgentStart::look(*wait, *model_.recordingRoad().captureState, *model_.messages().errorMessage,
                                now, deadline);
    // The recording begins for the agent when the start answers: not before the movie holds the
    // screen (a second frame, as the first has no length), unless the deadline comes first.
    const CaptureEngine* engine = model_.recordingRoad().capture();
    if (*outcome == AgentStart::Outcome::recording && engine && engine->recordedDuration() <= 0 &&
        now < deadline)
      return false;
    return *outcome != AgentStart::Outcome::waiting;
  });
  if (*outcome == AgentStart::Outcome::timedOut) {
    // A start that comes later would record with nobody waiting for it.
    const bool late = MainThreadCall::run(queue_, [this] {
      if (*model_.recordingRoad().captureState == CaptureState::recording()) return false;
      if (const TaskHandle task = *model_.recordingRoad().startTask) task->cancel();
      return true;
    });
    // The engine's cancel may wait for its start to give up: off the main thread.
    if (late) {
      if (CaptureEngine* engine = model_.recordingRoad().capture()) engine->cancel();
      waitForIdle(kCancelWaitSeconds);
    }
  }
  return MainThreadCall::run(queue_, [this]() -> Result<std::string> {
    if (*model_.recordingRoad().captureState == CaptureState::recording()) {
      startedRecording_ = model_.recordingRoad().capture()
                              ? model_.recordingRoad().capture()->recordingID().uuidString()
                              : UUID::random().uuidString();
      return startedRecording_;
    }
    model_.recordingRoad().recordingStartedBy.set(std::nullopt);
    restoreAspect();
    return std::unexpected(failedWith(model_, AgentStart::kDidNotStart));
  });
}

void AppMCPBackend::restoreAspect() {
  if (!aspectToRestore_) return;
  const AspectLock lock = *aspectToRestore_;
  aspectToRestore_.reset();
  model_.recordingRoad().recordConfig.modify(
      [lock](RecordSettings& settings) { settings.aspectLock = lock; });
}

std::optional<ProjectRef> AppMCPBackend::openProjectRef() const {
  if (!model_.document().project.get()) return std::nullopt;
  const DemoProject& project = *model_.document().project.get();
  const std::string path =
      model_.document().package.get() ? model_.document().package->value().url.string() : std::string();
  return ProjectRef{project.id.uuidString(), project.name, path, project.timeline.duration(),
                    project.createdAt};
}

MCPBackend::Result<ProjectRef> AppMCPBackend::stopRecording() {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  struct Before {
    std::optional<MCPToolError> refused;
    std::optional<std::string> projectID;
  };
  const Before before = MainThreadCall::run(queue_, [this]() -> Before {
    const CaptureState state = *model_.recordingRoad().captureState;
    if (state.kind() == CaptureState::Kind::countdown)
      return {
          MCPToolError(MCPErrorCode::notRecording, "The countdown is still running; wait for it, then stop."),
          std::nullopt};
    if (state != CaptureState::recording() && state != CaptureState::paused())
      return {MCPToolError(MCPErrorCode::notRecording, "Nothing is recording."), std::nullopt};
    return {std::nullopt, model_.document().project.get()
                              ? std::optional(model_.document().project->value().id.uuidString())
                              : std::nullopt};
  });
  if (before.refused) return std::unexpected(*before.refused);
  // The take is the project the stop built, named by its id the moment it is built and kept in the
  // same turn of the main thread: what opens afterwards (the person's choice) is not the answer.
  struct Stopped {
    std::optional<MCPToolError> failure;
    std::string take;
    std::optional<ProjectRef> ref;
  };
  Stopped stopped = MainThreadCall::await<Stopped>(queue_, [this, was = before.projectID](auto resolve) {
    model_.recordingRoad().stopRecording([this, was, resolve] {
      restoreAspect();
      const auto& document = model_.document();
      if (!document.project.get() || document.project->value().id.uuidString() == was) {
        resolve({failedWith(model_, "The recording couldn't be saved."), {}, std::nullopt});
        return;
      }
      const std::string take = document.project->value().id.uuidString();
      model_.showsReadySheet.set(false);
      model_.projectFiles().keepProject([this, take, resolve](bool kept) {
        if (!kept) {
          resolve({failedWith(model_, "Couldn't save to the library."), take, std::nullopt});
          return;
        }
        const auto open = openProjectRef();
        const bool stillOpen = open && open->id == take && model_.document().package.get();
        if (stillOpen) env_.showMainWindow();
        resolve({std::nullopt, take, stillOpen ? std::optional(takeRef()) : std::nullopt});
      });
    });
  });
  if (stopped.failure) return std::unexpected(*stopped.failure);
  if (stopped.ref) return std::move(*stopped.ref);
  // Kept, and something else opened since: the take is found in the library.
  for (const ProjectRef& ref : index_.entries(model_.projectsFolder())) {
    if (ref.id == stopped.take) return ref;
  }
  return std::unexpected(MCPToolError(MCPErrorCode::failed, "Couldn't save to the library."));
}

ProjectRef AppMCPBackend::takeRef() const {
  ProjectRef ref = *openProjectRef();
  ref.warning = model_.document().project->value().metadata.health.warning();
  return ref;
}

MCPBackend::Result<ProjectRef> AppMCPBackend::projectOfRecording(const std::string& recordingID) {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  // The user's stop builds the project on its own; this waits for the recorder to settle.
  MainThreadWait::until(queue_, *env_.clock, [this] {
    return *model_.recordingRoad().captureState == CaptureState::idle() &&
           !model_.projectFiles().saveTask.get();
  });
  return MainThreadCall::run(queue_, [&]() -> Result<ProjectRef> {
    const auto ref = openProjectRef();
    if (recordingID != startedRecording_ || !ref || ref->id == projectBeforeRecording_) {
      // A recording that ended on an error (its screen gone, a full disk) answers with that error.
      if (model_.messages().errorMessage->has_value())
        return std::unexpected(failedWith(model_, "The recording was thrown away."));
      return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "The recording was thrown away."));
    }
    return takeRef();
  });
}

MCPBackend::Result<void> AppMCPBackend::pause() {
  return MainThreadCall::run(queue_, [this]() -> Result<void> {
    const CaptureState state = *model_.recordingRoad().captureState;
    if (state == CaptureState::paused())
      return std::unexpected(MCPToolError(MCPErrorCode::notRecording, kAlreadyPaused));
    if (state.kind() == CaptureState::Kind::countdown)
      return std::unexpected(MCPToolError(MCPErrorCode::notRecording, kCountdownBeforePause));
    if (state != CaptureState::recording() || !model_.recordingRoad().capture())
      return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "Nothing is recording."));
    model_.recordingRoad().capture()->pause();
    return {};
  });
}

MCPBackend::Result<void> AppMCPBackend::resume() {
  return MainThreadCall::run(queue_, [this]() -> Result<void> {
    if (*model_.recordingRoad().captureState != CaptureState::paused() || !model_.recordingRoad().capture())
      return std::unexpected(MCPToolError(MCPErrorCode::notRecording, "The recording isn't paused."));
    model_.recordingRoad().capture()->resume();
    return {};
  });
}

void AppMCPBackend::waitForIdle(double seconds) {
  const double deadline = env_.clock->seconds() + seconds;
  MainThreadWait::until(queue_, *env_.clock, [this, deadline] {
    return *model_.recordingRoad().captureState == CaptureState::idle() || env_.clock->seconds() >= deadline;
  });
}

void AppMCPBackend::cancel() {
  MainThreadCall::run(queue_, [this] {
    if (model_.recordingRoad().captureState->kind() == CaptureState::Kind::countdown) {
      if (const TaskHandle task = *model_.recordingRoad().startTask) task->cancel();
    }
  });
  // The engine's cancel may wait for a start to give up: off the main thread.
  if (CaptureEngine* engine = model_.recordingRoad().capture()) engine->cancel();
  MainThreadCall::run(queue_, [this] { model_.recordingRoad().recordingStartedBy.set(std::nullopt); });
  waitForIdle(kCancelWaitSeconds);
  MainThreadCall::run(queue_, [this] {
    model_.recordingRoad().recordingStartedBy.set(std::nullopt);
    restoreAspect();
  });
}

std::vector<ProjectRef> AppMCPBackend::listProjects(std::int64_t limit) {
  return index_.newest(model_.projectsFolder(), limit);
}

MCPBackend::Result<DemoProject> AppMCPBackend::open(const std::string& projectID) {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  auto open = MainThreadCall::run(queue_, [&]() -> std::optional<DemoProject> {
    if (model_.document().project.get() && model_.document().project->value().id.uuidString() == projectID) {
      env_.showMainWindow();
      return *model_.document().project.get();
    }
    return std::nullopt;
  });
  if (open) return *open;
  const auto package = index_.package(model_.projectsFolder(), projectID);
  if (!package)
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No project " + projectID + ". Call list_projects."));
  MainThreadCall::await<bool>(queue_, [this, url = *package](auto resolve) {
    model_.projectFiles().openProject(url, [this, resolve] {
      env_.showMainWindow();
      resolve(true);
    });
  });
  return MainThreadCall::run(queue_, [&]() -> Result<DemoProject> {
    if (model_.document().project.get() && model_.document().project->value().id.uuidString() == projectID)
      return *model_.document().project.get();
    return std::unexpected(failedWith(model_, "Couldn't open the project."));
  });
}

MCPBackend::Result<DemoProject> AppMCPBackend::edit(const std::string& projectID, const std::string& label,
                                                    const Change& change) {
  auto opened = open(projectID);
  if (!opened) return std::unexpected(opened.error());
  return MainThreadCall::run(queue_, [&]() -> Result<DemoProject> {
    if (!model_.document().project.get() || model_.document().project->value().id.uuidString() != projectID)
      return std::unexpected(MCPToolError(MCPErrorCode::failed, "Couldn't open the project."));
    DemoProject edited = *model_.document().project.get();
    if (auto changed = change(edited); !changed) return std::unexpected(changed.error());
    model_.document().edit(label, [&edited](DemoProject& project) { project = edited; });
    if (model_.document().project.get()) return *model_.document().project.get();
    return edited;
  });
}

MCPBackend::Result<AppMCPBackend::Document> AppMCPBackend::readDocument(const std::string& projectID) {
  auto open = MainThreadCall::run(queue_, [&]() -> std::optional<Document> {
    const OpenDocument& document = model_.document();
    if (!document.project.get() || document.project->value().id.uuidString() != projectID)
      return std::nullopt;
    return Document{*document.project.get(), document.package.get()};
  });
  if (open) return std::move(*open);
  const auto package = index_.package(model_.projectsFolder(), projectID);
  if (!package)
    return std::unexpected(
        MCPToolError(MCPErrorCode::notFound, "No project " + projectID + ". Call list_projects."));
  // The editor saves a project as it leaves it; that save lands before the package is read.
  model_.projectFiles().saver().waitUntilIdle();
  auto loaded = index_.document(*package);
  if (!loaded) return std::unexpected(MCPToolError(MCPErrorCode::failed, loaded.error()));
  return Document{std::move(*loaded), ProjectPackage{*package}};
}

MCPBackend::Result<DemoProject> AppMCPBackend::read(const std::string& projectID) {
  auto document = readDocument(projectID);
  if (!document) return std::unexpected(document.error());
  return std::move(document->project);
}

MCPBackend::Result<std::vector<std::uint8_t>> AppMCPBackend::renderFrame(const std::string& projectID,
                                                                         double time, std::int64_t maxWidth) {
  auto document = readDocument(projectID);
  if (!document) return std::unexpected(document.error());
  if (!document->package) return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoPackage));
  auto png = stills_->png(document->project, *document->package, time, maxWidth);
  if (!png) return std::unexpected(MCPToolError(MCPErrorCode::failed, png.error()));
  return std::move(*png);
}

MCPBackend::Result<UIAppInfo> AppMCPBackend::uiOpenApp(const std::string&) {
  return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoUI));
}
MCPBackend::Result<std::vector<UIElement>> AppMCPBackend::uiElements(const std::string&) {
  return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoUI));
}
MCPBackend::Result<void> AppMCPBackend::uiPerform(const UIAction&) {
  return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoUI));
}
MCPBackend::Result<UIScreenshot> AppMCPBackend::uiScreenshot(const std::optional<std::string>&,
                                                             std::int64_t) {
  return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoUI));
}

}  // namespace vx
