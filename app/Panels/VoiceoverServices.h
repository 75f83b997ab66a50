#pragma once
// What Voiceover Studio speaks and stores with: the computer's voices, the two sample players, the
// keyring behind the key, and the speech service's address. `make()` builds the real ones (espeak-ng,
// PulseAudio, libcurl, libsecret); tests hand in their own keyring and a loopback address.

#include <memory>
#include <string>

namespace vx {

class SecretStore;
class SpeechSynthesizer;
class SystemVoicePreviewer;
class VoiceCredentials;
class VoicePreviewer;

struct VoiceoverServices {
  std::shared_ptr<SpeechSynthesizer> synthesizer;
  std::shared_ptr<SystemVoicePreviewer> systemPreviewer;
  std::shared_ptr<VoicePreviewer> servicePreviewer;
  std::shared_ptr<SecretStore> keyring;
  std::shared_ptr<VoiceCredentials> credentials;

  // The real services; `baseURL` empty: the speech service's own address. `keyring` null: the
  // desktop's keyring.
  static VoiceoverServices make(std::string baseURL = {}, std::shared_ptr<SecretStore> keyring = nullptr);
};

}  // namespace vx
