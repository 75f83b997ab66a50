// The transcription job.
#include "appmodel/TranscriptionJob.h"

#include <algorithm>

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"
#include "appmodel/UserLocale.h"

namespace vx {

namespace {

// A recording without words is what happened, not a fault: a notice under its own title.
constexpr std::string_view kNoWordsTitle = "No speech was found";
constexpr std::string_view kNoWordsMessage =
    "The microphone recording has no words to turn into a transcript.";

}  // namespace

std::optional<std::string> TranscriptionJob::transcribableAsset() const {
  if (!model_.document().project.get()) return std::nullopt;
  const auto& tracks = model_.document().project->value().audioTracks;
  const auto microphone = std::find_if(tracks.begin(), tracks.end(),
                                       [](const AudioTrack& t) { return t.role == AudioRole::microphone; });
  if (microphone == tracks.end() || microphone->clips.empty()) return std::nullopt;
  return microphone->clips.front().asset;
}

void TranscriptionJob::transcribe(std::optional<std::string> locale, TranscriptionDone done) {
  const auto tell = [done](std::expected<std::size_t, std::string> outcome) {
    if (done) done(std::move(outcome));
  };
  const auto nothing = [] { return std::unexpected(std::string()); };
  if (transcriptionTask.get()) return tell(nothing());
  const std::optional<ProjectTicket> ticket = model_.document().openProjectTicket();
  if (!ticket) return tell(nothing());
  const std::optional<std::string> asset = transcribableAsset();
  if (!asset) return tell(nothing());

  const std::filesystem::path audio = model_.document().package->value().assetURL(*asset);
  const TaskHandle task = ModelTask::make();
  transcriptionProgress.set(0.0);
  transcriptionTask.set(task);
  auto relay = ProgressRelay<double>::make(model_.mainHandoff(),
                                           [this](const double& f) { transcriptionProgress.set(f); });

  launchJob(
      threads_, model_.mainHandoff(), task,
      [transcriber = services_.transcribe, audio,
       levels = model_.document().project->value().metadata.micLevels,
       locale = locale.value_or(userLocaleIdentifier()), progress = relay->handler()](std::stop_token stop) {
        return transcriber(audio, levels.get(), locale, true, progress, stop);
      },
      [this, task, relay, ticket = *ticket, tell, nothing](std::expected<Transcript, JobFailure> transcript) {
        relay->close();
        if (transcriptionTask.get() == task) transcriptionTask.set(nullptr);
        transcriptionProgress.set(std::nullopt);
        if (!model_.document().isOpen(ticket)) return tell(nothing());
        if (!transcript) {
          if (transcript.error().isCancelled()) return tell(nothing());
          model_.messages().errorMessage.set(transcript.error().message());
          return tell(std::unexpected(transcript.error().message()));
        }
        if (transcript->words.empty()) {
          model_.messages().notice.set(Notice{std::string(kNoWordsTitle), std::string(kNoWordsMessage)});
          return tell(std::size_t{0});
        }
        const std::size_t words = transcript->words.size();
        model_.document().edit("Transcribe",
                               [&](DemoProject& document) { document.transcript = std::move(*transcript); });
        tell(words);
      });
}

}  // namespace vx
