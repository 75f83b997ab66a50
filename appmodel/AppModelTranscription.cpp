// The transcription job.
#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/ProgressRelay.h"
#include "appmodel/UserLocale.h"

namespace vx {

namespace {

// A recording without words is what happened, not a fault: a notice under its own title.
constexpr std::string_view kNoSpeechTitle = "No speech was found";
constexpr std::string_view kNoSpeechMessage =
    "The microphone recording has no words to turn into a transcript.";

}  // namespace

void AppModel::transcribe(std::optional<std::string> locale, TranscriptionDone done) {
  const auto tell = [done](std::expected<std::size_t, std::string> outcome) {
    if (done) done(std::move(outcome));
  };
  const auto nothing = [] { return std::unexpected(std::string()); };
  if (transcriptionTask.get()) return tell(nothing());
  const std::optional<ProjectTicket> ticket = openProjectTicket();
  if (!ticket) return tell(nothing());
  const std::optional<std::string> asset = transcribableAsset();
  if (!asset) return tell(nothing());

  const std::filesystem::path audio = package->value().assetURL(*asset);
  const TaskHandle task = ModelTask::make();
  transcriptionProgress.set(0.0);
  transcriptionTask.set(task);
  auto relay =
      ProgressRelay<double>::make(mainHandoff(), [this](const double& f) { transcriptionProgress.set(f); });

  launchJob(
      *jobs_, mainHandoff(), task,
      [transcriber = jobServices_.transcribe, audio, levels = project->value().metadata.micLevels,
       locale = locale.value_or(userLocaleIdentifier()), progress = relay->handler()](std::stop_token stop) {
        return transcriber(audio, levels.get(), locale, true, progress, stop);
      },
      [this, task, relay, ticket = *ticket, tell, nothing](std::expected<Transcript, JobFailure> transcript) {
        relay->close();
        if (transcriptionTask.get() == task) transcriptionTask.set(nullptr);
        transcriptionProgress.set(std::nullopt);
        if (!isOpen(ticket)) return tell(nothing());
        if (!transcript) {
          if (transcript.error().isCancelled()) return tell(nothing());
          errorMessage.set(transcript.error().message());
          return tell(std::unexpected(transcript.error().message()));
        }
        if (transcript->words.empty()) {
          notice.set(Notice{std::string(kNoSpeechTitle), std::string(kNoSpeechMessage)});
          return tell(std::size_t{0});
        }
        const std::size_t words = transcript->words.size();
        edit("Transcribe", [&](DemoProject& document) { document.transcript = std::move(*transcript); });
        tell(words);
      });
}

}  // namespace vx
