#include "app/Panels/VoiceoverServices.h"

#include "platform/audio/AudioPlayer.h"
#include "platform/net/HTTPSession.h"
#include "platform/secrets/SecretStore.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "voice/Credentials/VoiceCredentials.h"
#include "voice/Preview/VoicePreviewer.h"
#include "voice/Service/ElevenLabsClient.h"
#include "voice/SystemVoices/SystemVoicePreviewer.h"

namespace vx {

VoiceoverServices VoiceoverServices::make(std::string baseURL, std::shared_ptr<SecretStore> keyring) {
  VoiceoverServices s;
  s.synthesizer = std::shared_ptr<SpeechSynthesizer>(makeEspeakSynthesizer());
  s.systemPreviewer = std::make_shared<SystemVoicePreviewer>(*s.synthesizer, makePulseAudioPlayer());
  s.servicePreviewer = std::make_shared<VoicePreviewer>(
      std::shared_ptr<HTTPSession>(makeCurlSession()), makePulseAudioPlayer(),
      baseURL.empty() ? ElevenLabsClient::defaultBaseURL() : baseURL);
  s.keyring = keyring ? std::move(keyring) : std::shared_ptr<SecretStore>(makeLibsecretStore());
  s.credentials = std::make_shared<VoiceCredentials>(*s.keyring);
  return s;
}

}  // namespace vx
