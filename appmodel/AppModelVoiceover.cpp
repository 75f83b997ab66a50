// The account's voices and the voiceover generation job.
#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/ProgressRelay.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/Service/VoiceError.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {

void AppModel::loadVoices(Completion done) {
  loadVoices(std::function<void(VoiceListing)>([done = std::move(done)](VoiceListing) {
    if (done) done();
  }));
}

void AppModel::loadVoices(std::function<void(VoiceListing)> done) {
  const std::optional<std::string>& key = elevenLabsKey.get();
  if (!key || key->empty()) {
    if (done) done(VoiceListing::noKey);
    return;
  }
  launchJob(
      *jobs_, mainHandoff(), ModelTask::make(),
      [list = jobServices_.accountVoices, key = *key](std::stop_token stop) { return list(key, stop); },
      [this, done](std::expected<std::vector<ElevenVoice>, JobFailure> listed) {
        VoiceListing ending = VoiceListing::listed;
        if (!listed) {
          voices.set(ElevenLabsClient::builtInVoices());
          ending = listed.error().isRefused() ? VoiceListing::keyRejected : VoiceListing::failed;
        } else if (listed->empty()) {
          ending = VoiceListing::noVoices;
        } else {
          voices.set(std::move(*listed));
        }
        if (done) done(ending);
      });
}

void AppModel::generateVoiceover(const VoiceoverPlan& plan, bool captions,
                                 std::function<void(VoiceoverOutcome)> done) {
  const std::string key = elevenLabsKey->value_or("");
  auto finished = [done](VoiceoverOutcome outcome) {
    if (done) done(outcome);
  };
  if (!SystemVoices::isSystem(plan.voice.voiceID) && key.empty()) {
    errorMessage.set(VoiceError::missingAPIKey().message());
    return finished(VoiceoverOutcome::failed);
  }
  const std::optional<ProjectTicket> ticket = openProjectTicket();
  // A second generation would speak the same lines into the same files as the first.
  if (!ticket || voiceoverTask.get()) return finished(VoiceoverOutcome::dropped);

  const TaskHandle task = ModelTask::make();
  voiceoverTask.set(task);
  auto relay = ProgressRelay<VoiceoverStudio::Progress>::make(
      mainHandoff(), [this](const VoiceoverStudio::Progress& p) { voiceoverProgress.set(p); });
  launchJob(
      *jobs_, mainHandoff(), task,
      [speak = jobServices_.speakVoiceover, key, package = *package.get(), plan,
       limit = project->value().duration(), progress = relay->handler()](std::stop_token stop) {
        return speak(key, package, plan, limit, progress, stop);
      },
      [this, task, relay, ticket = *ticket, captions,
       finished](std::expected<VoiceoverPlan, JobFailure> spoken) {
        relay->close();
        if (voiceoverTask.get() == task) voiceoverTask.set(nullptr);
        VoiceoverOutcome outcome = VoiceoverOutcome::dropped;
        if (!spoken) {
          if (!spoken.error().isCancelled()) {
            errorMessage.set(spoken.error().message());
            outcome = VoiceoverOutcome::failed;
          }
        } else if (isOpen(ticket)) {
          edit("Generate Voiceover",
               [&](DemoProject& document) { VoiceoverStudio::apply(*spoken, document, captions); });
          outcome = VoiceoverOutcome::applied;
        }
        voiceoverProgress.set(std::nullopt);
        finished(outcome);
      });
}

}  // namespace vx
