// The backend's long operations: an export, and the one-click jobs, which run the model's own jobs
// on the agent's project and wait for them on main-thread timers.
#include <fmt/format.h>
#include <algorithm>
#include <mutex>

#include "app/Agent/AgentErrorHold.h"
#include "app/Agent/AgentExportProgress.h"
#include "app/Agent/AppMCPBackend.h"
#include "app/Agent/CallerWatch.h"
#include "app/Agent/MCPHostQuit.h"
#include "app/Agent/MainThreadCall.h"
#include "app/Agent/MainThreadWait.h"
#include "appmodel/AppModel.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/TranscriptionJob.h"
#include "appmodel/VoiceoverJob.h"
#include "appmodel/VoiceoverOutcome.h"
#include "core/Director/TimelineMapping.h"
#include "core/Util/Counted.h"
#include "platform/media/VideoTrackReader.h"
#include "render/Export/FrameClock.h"
#include "voice/Script/AutoDirectorScript.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {

namespace {

std::optional<std::string> stringOption(const JSONValue& options, std::string_view key) {
  const JSONValue* value = options[key];
  if (!value || !value->asString()) return std::nullopt;
  return *value->asString();
}

// A premade voice of the speech service, for a project that has no narration yet.
VoiceSettings defaultDraftVoice() {
  VoiceSettings voice;
  voice.voiceID = "60r61Qqf9WmpUt3fhHGT";
  for (const ElevenVoice& known : ElevenLabsClient::builtInVoices()) {
    if (known.voiceID == voice.voiceID) voice.voiceName = known.name;
  }
  voice.modelID = "eleven_multilingual_v2";
  voice.stability = 0.5;
  voice.similarityBoost = 0.75;
  voice.style = 0.15;
  voice.speed = 1.0;
  voice.useSpeakerBoost = true;
  return voice;
}

}  // namespace

MCPBackend::Result<ExportOutcome> AppMCPBackend::export_(const std::string& projectID,
                                                         const ExportSettings& settings,
                                                         const std::filesystem::path& to,
                                                         const Placement& place, const Progress& progress,
                                                         const Abandoned& abandoned) {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  auto opened = open(projectID);
  if (!opened) return std::unexpected(opened.error());

  // The caller's placement and progress, reached from the export's threads only while this call
  // runs: once it has returned (the application quits under it) they are gone, and the file is
  // left to the export's own clean-up.
  struct Caller {
    std::mutex mutex;
    const Placement* place = nullptr;
    const Progress* progress = nullptr;
  };
  auto caller = std::make_shared<Caller>();
  caller->place = &place;
  caller->progress = &progress;
  struct Leave {
    Caller& caller;
    ~Leave() {
      std::scoped_lock hold(caller.mutex);
      caller.place = nullptr;
      caller.progress = nullptr;
    }
  } const leave{*caller};
  // The export's task once it has one; a stop asked for before that is passed on then.
  struct Task {
    std::mutex mutex;
    TaskHandle handle;
    bool stopAsked = false;
  };
  auto task = std::make_shared<Task>();
  const auto stop = [task] {
    std::scoped_lock hold(task->mutex);
    task->stopAsked = true;
    if (task->handle) task->handle->cancel();
  };
  // The application's quit ends the export at its next frame, leaving no file behind, rather than
  // holding the quit until the whole movie is written.
  const std::stop_callback cancelAtQuit(MCPHostQuit::releaseToken(queue_), stop);
  // An agent that cancelled its call, or hung up, ends it as the person's Stop does: at the next
  // frame, with no file left and the project as it was.
  const CallerWatch callerWatch(abandoned, stop);

  struct Ending {
    std::optional<MCPToolError> failure;
    std::optional<std::filesystem::path> written;
    std::optional<DemoProject> project;
  };
  ProjectExport::Extras extras;
  extras.place =
      [caller](const std::filesystem::path& written) -> std::expected<std::filesystem::path, std::string> {
    std::scoped_lock hold(caller->mutex);
    if (!caller->place) return std::unexpected(std::string(MCPHostQuit::kQuitting));
    if (!*caller->place) return written;
    auto placed = (*caller->place)(written);
    if (!placed) return std::unexpected(std::move(placed.error().message));
    return std::move(*placed);
  };
  extras.reported = [caller](const ExportProgress& report) {
    std::scoped_lock hold(caller->mutex);
    if (!caller->progress || !*caller->progress) return;
    const auto shown = AgentExportProgress::of(report);
    (*caller->progress)(shown.fraction, shown.message);
  };
  const Ending ending = MainThreadCall::await<Ending>(queue_, [&, extras = std::move(extras)](
                                                                  auto resolve) mutable {
    const OpenDocument& document = model_.document();
    // The person may have opened another project since.
    if (!document.project.get() || document.project->value().id.uuidString() != projectID) {
      resolve({MCPToolError(MCPErrorCode::failed, "Couldn't open the project."), std::nullopt, std::nullopt});
      return;
    }
    if (!document.package.get()) {
      resolve({MCPToolError(MCPErrorCode::failed, kNoPackage), std::nullopt, std::nullopt});
      return;
    }
    ProjectExport& exporting = model_.exporting();
    if (*exporting.isExporting) {
      resolve({MCPToolError(MCPErrorCode::busy, kExporting), std::nullopt, std::nullopt});
      return;
    }
    DemoProject project = *document.project.get();
    // The editor's own road: its checks, its progress and Stop, what it says it wrote.
    exporting.export_(
        settings, to,
        [this, resolve, project = std::move(project)] {
          if (const auto written = *model_.exporting().exportedURL) {
            resolve({std::nullopt, written, project});
          } else if (*model_.exporting().exportCancelled) {
            resolve({MCPToolError(MCPErrorCode::failed, "Export cancelled."), std::nullopt, std::nullopt});
          } else {
            resolve({MCPToolError(MCPErrorCode::failed,
                                  AgentErrorHold::take(model_.messages(), "The export didn't finish.")),
                     std::nullopt, std::nullopt});
          }
        },
        std::move(extras));
    std::scoped_lock hold(task->mutex);
    task->handle = exporting.exportTask.get();
    if (task->stopAsked && task->handle) task->handle->cancel();
  });
  if (ending.failure) return std::unexpected(*ending.failure);

  const std::filesystem::path& written = *ending.written;
  ExportOutcome outcome;
  outcome.path = written.string();
  std::error_code error;
  const auto bytes = std::filesystem::file_size(written, error);
  outcome.bytes = error ? 0 : static_cast<std::int64_t>(bytes);
  outcome.duration = FrameClock::effectiveDuration(*ending.project);
  // The written picture's size: sides are made even and GIFs scaled, so it may differ from the asked.
  outcome.width = settings.size.width;
  outcome.height = settings.size.height;
  if (auto reader = VideoTrackReader::open(written, VideoTrackReader::Use::stills)) {
    outcome.width = (*reader)->info().width;
    outcome.height = (*reader)->info().height;
  }
  return outcome;
}

MCPBackend::Result<std::string> AppMCPBackend::runAsync(const std::string& action, const JSONValue& options,
                                                        const std::string& projectID, const std::string&) {
  auto opened = open(projectID);
  if (!opened) return std::unexpected(opened.error());
  if (!MainThreadCall::run(queue_, [this] { return model_.document().package.get().has_value(); }))
    return std::unexpected(MCPToolError(MCPErrorCode::failed, kNoPackage));
  return runJob(action, options, projectID);
}

MCPBackend::Result<std::string> AppMCPBackend::runJob(const std::string& action, const JSONValue& options,
                                                      const std::string& projectID) {
  const AgentErrorHold::Scope holdsErrors(env_.errors, queue_);
  const auto stillOpen = [this, &projectID] {
    return model_.document().project.get() && model_.document().project->value().id.uuidString() == projectID;
  };
  const auto failure = [this](const char* fallback) -> MCPToolError {
    return {MCPErrorCode::failed, AgentErrorHold::take(model_.messages(), fallback)};
  };
  if (action == "transcribe") {
    const bool transcribable = MainThreadCall::run(queue_, [&] {
      return model_.transcription().transcribableAsset() && model_.document().package.get() && stillOpen();
    });
    if (!transcribable)
      return std::unexpected(MCPToolError(MCPErrorCode::invalidArguments,
                                          "This project has no microphone recording to transcribe."));
    // The model's own job, as the inspector starts it; the transcriber's table of installed
    // models decides which locales it takes.
    const auto locale = stringOption(options, "locale");
    using Outcome = std::expected<std::size_t, std::string>;
    const Outcome outcome = MainThreadCall::await<Outcome>(queue_, [this, locale](auto resolve) {
      model_.messages().errorMessage.set(std::nullopt);
      model_.transcription().transcribe(locale, [resolve](Outcome ended) { resolve(std::move(ended)); });
    });
    if (!outcome)
      return std::unexpected(outcome.error().empty() ? failure("The transcription didn't finish.")
                                                     : MCPToolError(MCPErrorCode::failed, outcome.error()));
    if (*outcome == 0) return std::string("No speech was found.");
    return "Transcribed " + counted(static_cast<std::int64_t>(*outcome), "word", "words") + ".";
  }
  if (action == "hide_secrets") {
    MainThreadCall::run(queue_, [this] {
      model_.messages().errorMessage.set(std::nullopt);
      model_.sensitiveScan().scanForSensitiveInfo();
    });
    MainThreadWait::until(queue_, *env_.clock,
                          [this] { return !model_.sensitiveScan().redactionTask.get(); });
    return MainThreadCall::run(queue_, [&]() -> Result<std::string> {
      if (model_.messages().errorMessage->has_value())
        return std::unexpected(failure("The scan didn't finish."));
      if (!stillOpen()) return std::unexpected(failure("Couldn't open the project."));
      // The covers in force after the merge with the user's own choices.
      const auto& tracks = model_.document().project->value().redactions;
      const auto covered = std::count_if(tracks.begin(), tracks.end(), [](const RedactionTrack& track) {
        return track.isAutomatic && track.isEnabled;
      });
      return fmt::format("Covered {} sensitive items.", covered);
    });
  }
  if (action == "generate_voiceover") {
    auto plan = MainThreadCall::run(queue_, [this] { return model_.document().project->value().voiceover; });
    if (!plan)
      return std::unexpected(
          MCPToolError(MCPErrorCode::invalidArguments, "Run draft_voiceover_script first."));
    if (const auto voice = stringOption(options, "voice")) {
      if (!SystemVoices::isSystem(*voice) && !ElevenLabsClient::isValidVoiceID(*voice))
        return std::unexpected(MCPToolError(MCPErrorCode::invalidArguments, "That voice id isn't valid."));
      plan->voice.voiceID = *voice;
    }
    const bool hasKey = MainThreadCall::run(queue_, [this] {
      return model_.voiceover().elevenLabsKey->has_value() &&
             !model_.voiceover().elevenLabsKey->value().empty();
    });
    if (!SystemVoices::isSystem(plan->voice.voiceID) && !hasKey)
      return std::unexpected(MCPToolError(
          MCPErrorCode::needsVoiceKey,
          "That voice needs an ElevenLabs key: Vexmara → Settings → Voiceover. Or use a system voice."));
    const bool applied = MainThreadCall::await<bool>(queue_, [this, plan = *plan](auto resolve) {
      model_.messages().errorMessage.set(std::nullopt);
      model_.voiceover().generateVoiceover(
          plan, true, [resolve](VoiceoverOutcome outcome) { resolve(outcome == VoiceoverOutcome::applied); });
    });
    if (!applied) return std::unexpected(failure("The voiceover couldn't be generated."));
    return std::string("Voiceover generated.");
  }
  if (action == "draft_voiceover_script") {
    return MainThreadCall::run(queue_, [&]() -> Result<std::string> {
      if (!stillOpen()) return std::unexpected(failure("Couldn't open the project."));
      const DemoProject& project = *model_.document().project.get();
      const std::string product = stringOption(options, "product_name").value_or(project.name);
      AutoDirectorScript::Style style = AutoDirectorScript::Style::demo;
      if (const auto named = stringOption(options, "style")) {
        for (const auto& entry : EnumTable<AutoDirectorScript::Style>::cases) {
          if (entry.rawValue == *named) style = entry.value;
        }
      }
      const VoiceSettings voice = project.voiceover ? project.voiceover->voice : defaultDraftVoice();
      const VoiceoverPlan plan = AutoDirectorScript(product, project.mode, style)
                                     .plan(TimelineMapping::narrated(project.metadata, project.timeline),
                                           project.timeline.duration(), voice);
      model_.document().edit("Draft Voiceover Script",
                             [&plan](DemoProject& edited) { edited.voiceover = plan; });
      return fmt::format("Drafted {} voiceover lines.", plan.segments.size());
    });
  }
  return std::unexpected(MCPToolError(MCPErrorCode::invalidArguments, "Unknown action \"" + action + "\"."));
}

}  // namespace vx
