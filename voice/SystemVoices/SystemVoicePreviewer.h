#pragma once
// Hearing a system voice: a fixed sample sentence spoken aloud, each preview cutting off the last.

#include <memory>
#include <string>
#include <string_view>

namespace vx {

class AudioPlayer;
class SpeechSynthesizer;

class SystemVoicePreviewer {
 public:
  static constexpr std::string_view sampleText = "Here's how your demo will sound with this voice.";

  SystemVoicePreviewer(SpeechSynthesizer& synthesizer, std::unique_ptr<AudioPlayer> player);
  ~SystemVoicePreviewer();

  // Stops any sample at once and starts this one; nothing is reported when it ends or fails.
  void play(std::string_view voiceID, double speed);
  void stop();
  bool isPlaying() const;

 private:
  SpeechSynthesizer& synthesizer_;
  std::unique_ptr<AudioPlayer> player_;
};

}  // namespace vx
