#pragma once
// The speech service's key and voices, and the voiceover generation job that speaks with them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "appmodel/JobContext.h"
#include "appmodel/ModelTask.h"
#include "appmodel/Observable.h"
#include "appmodel/VoiceListing.h"
#include "appmodel/VoiceoverOutcome.h"
#include "core/Project/VoiceoverPlan.h"
#include "voice/Service/ElevenVoice.h"
#include "voice/Voiceover/VoiceoverStudio.h"

namespace vx {

class SerialQueue;

class VoiceoverJob {
 public:
  using Completion = std::function<void()>;

  // `background` runs the read of the stored key, `loadSpeechKey` (empty: no key is loaded).
  VoiceoverJob(JobContext context, SerialQueue& background,
               std::function<std::optional<std::string>()> loadSpeechKey);
  VoiceoverJob(const VoiceoverJob&) = delete;
  VoiceoverJob& operator=(const VoiceoverJob&) = delete;

  Observable<std::optional<std::string>> elevenLabsKey;
  Observable<std::vector<ElevenVoice>> voices;
  Observable<std::optional<VoiceoverStudio::Progress>, ObserveRule::always> voiceoverProgress;
  Observable<TaskHandle> voiceoverTask;  // internal

  // Reads the stored speech-service key on the background queue into `elevenLabsKey`, unless a key
  // was set meanwhile. The application asks once its first window is drawn: the keyring's library
  // and its bus would otherwise run beside the launch.
  void loadSpeechKey();
  // Replaces `voices` by the account's voices; on a failure, by the built-in ones.
  void loadVoices(Completion done = {});
  // The same, telling `done` how the listing ended.
  void loadVoices(std::function<void(VoiceListing)> done);
  // Speaks the plan's pending lines into the package and puts the plan, its clips and (when asked)
  // its captions into the project as one edit. A second generation while one runs is refused.
  // `done` is told whether the plan was applied, dropped or failed (its reason in `errorMessage`).
  void generateVoiceover(const VoiceoverPlan& plan, bool captions,
                         std::function<void(VoiceoverOutcome)> done = {});

 private:
  AppModel& model_;
  JobThreads& threads_;
  const JobServices& services_;
  SerialQueue& background_;
  std::function<std::optional<std::string>()> loadSpeechKey_;
};

}  // namespace vx
