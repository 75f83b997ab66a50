#include "voice/SystemVoices/SystemVoicePreviewer.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "voice/SystemVoices/SystemVoices.h"

namespace vx {

SystemVoicePreviewer::SystemVoicePreviewer(SpeechSynthesizer& synthesizer, std::unique_ptr<AudioPlayer> player)
    : synthesizer_(synthesizer), player_(std::move(player)) {}

SystemVoicePreviewer::~SystemVoicePreviewer() { stop(); }

void SystemVoicePreviewer::play(std::string_view voiceID, double speed) {
  player_->stop();
  auto audio = std::make_shared<PlaybackAudio>();
  audio->channels = 1;
  (void)synthesizer_.render(SystemVoices::utterance(synthesizer_, std::string(sampleText), voiceID, speed),
                            [&](const SynthBuffer& buffer) {
                              audio->sampleRate = buffer.sampleRate;
                              audio->samples.insert(audio->samples.end(), buffer.samples.begin(), buffer.samples.end());
                              return true;
                            });
  if (audio->samples.empty()) return;
  (void)player_->play(std::move(audio));
}

void SystemVoicePreviewer::stop() { player_->stop(); }

bool SystemVoicePreviewer::isPlaying() const { return player_->isPlaying(); }

}  // namespace vx
