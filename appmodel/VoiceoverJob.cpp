#include "appmodel/VoiceoverJob.h"

#include "appmodel/AppModel.h"
#include "appmodel/JobLaunch.h"
#include "appmodel/JobServices.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProgressRelay.h"
#include "platform/dispatch/SerialQueue.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/Service/VoiceError.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {

VoiceoverJob::VoiceoverJob(JobContext context, SerialQueue& background,
                           std::function<std::optional<std::string>()> loadSpeechKey)
    : model_(context.model),
      threads_(context.threads),
      services_(context.services),
      background_(background),
      loadSpeechKey_(std::move(loadSpeechKey)) {
  voices.set(ElevenLabsClient::builtInVoices());
}

void VoiceoverJob::loadSpeechKey() {
  if (!loadSpeechKey_) return;
  background_.async([this, toMain = model_.mainHandoff(), load = loadSpeechKey_] {
    std::optional<std::string> key = load();
    toMain([this, key = std::move(key)] {
      // A key set while the read ran is the user's newer choice.
      if (!elevenLabsKey.get()) elevenLabsKey.set(key);
    });
  });
}

void VoiceoverJob::loadVoices(Completion done) {
  loadVoices(std::function<void(VoiceListing)>([done = std::move(done)](VoiceListing) {
    if (done) done();
  }));
}

void VoiceoverJob::loadVoices(std::function<void(VoiceListing)> done) {
  const std::optional<std::string>& key = elevenLabsKey.get();
  if (!key || key->empty()) {
    if (done) done(VoiceListing::noKey);
    return;
  }
  launchJob(
      threads_, model_.mainHandoff(), ModelTask::make(),
      [list = services_.accountVoices, key = *key](std::stop_token stop) { return list(key, stop); },
      [this, done](std::expected<std::vector<ElevenVoice>, JobFailure>&& listed) {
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

void VoiceoverJob::generateVoiceover(const VoiceoverPlan& plan, bool captions,
                                     std::function<void(VoiceoverOutcome)> done) {
  const std::string key = elevenLabsKey->value_or("");
  auto finished = [done](VoiceoverOutcome outcome) {
    if (done) done(outcome);
  };
  if (!SystemVoices::isSystem(plan.voice.voiceID) && key.empty()) {
    model_.messages().errorMessage.set(VoiceError::missingAPIKey().message());
    return finished(VoiceoverOutcome::failed);
  }
  const std::optional<ProjectTicket> ticket = model_.document().openProjectTicket();
  // A second generation would speak the same lines into the same files as the first.
  if (!ticket || voiceoverTask.get()) return finished(VoiceoverOutcome::dropped);

  const TaskHandle task = ModelTask::make();
  voiceoverTask.set(task);
  auto relay = ProgressRelay<VoiceoverStudio::Progress>::make(
      model_.mainHandoff(), [this](const VoiceoverStudio::Progress& p) { voiceoverProgress.set(p); });
  launchJob(
      threads_, model_.mainHandoff(), task,
      [speak = services_.speakVoiceover, key, package = *model_.document().package.get(), plan,
       limit = model_.document().project->value().duration(), progress = relay->handler()](
          std::stop_token stop) { return speak(key, package, plan, limit, progress, stop); },
      [this, task, relay, ticket = *ticket, captions,
       finished](std::expected<VoiceoverPlan, JobFailure> spoken) {
        relay->close();
        if (voiceoverTask.get() == task) voiceoverTask.set(nullptr);
        VoiceoverOutcome outcome = VoiceoverOutcome::dropped;
        if (!spoken) {
          if (!spoken.error().isCancelled()) {
            model_.messages().errorMessage.set(spoken.error().message());
            outcome = VoiceoverOutcome::failed;
          }
        } else if (model_.document().isOpen(ticket)) {
          model_.document().edit("Generate Voiceover", [&](DemoProject& document) {
            VoiceoverStudio::apply(*spoken, document, captions);
          });
          outcome = VoiceoverOutcome::applied;
        }
        voiceoverProgress.set(std::nullopt);
        finished(outcome);
      });
}

}  // namespace vx
