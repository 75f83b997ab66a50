#pragma once
// Voiceover spoken by the computer's own voices (espeak-ng here): no key, no cost, offline. A voice
// id "system:" + the synthesiser's voice identifier names one; any other id is a service voice.
//
// espeak-ng has no quality tiers, so every voice's quality is the empty text and the listing's
// order falls to the name.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class SpeechSynthesizer;
struct Utterance;

class SystemVoiceError {
 public:
  explicit SystemVoiceError(std::string detail) : detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }
  std::string message() const { return "Couldn't speak the line with the system voice: " + detail_; }
  bool operator==(const SystemVoiceError&) const = default;

 private:
  std::string detail_;
};

namespace SystemVoices {

inline constexpr std::string_view prefix = "system:";
// A system voice speaks `speed` × this share of the synthesiser's normal rate.
inline constexpr float kRateShare = 0.92f;

struct Voice {
  std::string id;
  std::string name;
  // "Premium", "Enhanced" or empty.
  std::string quality;

  bool operator==(const Voice&) const = default;
};

// Begins with "system:" (case-sensitive).
bool isSystem(std::string_view voiceID);
// The synthesiser's identifier: the id without "system:".
std::string platformIdentifier(std::string_view voiceID);
// The language of the user's locale ("de" for de_DE.UTF-8), "en" when it names none.
std::string currentLanguage();

// Installed voices whose language begins with `language` ("en" keeps en-US and en-GB), novelty
// voices left out: premium first, then enhanced, then the rest, each by name (byte order).
std::vector<Voice> available(SpeechSynthesizer& synthesizer, std::string_view language);

// The utterance of `text` with `voiceID` at `speed` (1 = normal).
Utterance utterance(SpeechSynthesizer& synthesizer, std::string text, std::string_view voiceID, double speed);

// Speaks `text` into a CAF file of 32-bit float PCM at `destination`, replacing any file there;
// the new file appears whole or not at all. When the synthesiser makes no sound, succeeds with no
// file.
std::expected<void, SystemVoiceError> write(SpeechSynthesizer& synthesizer, std::string_view text,
                                            std::string_view voiceID, double speed,
                                            const std::filesystem::path& destination);

}  // namespace SystemVoices
}  // namespace vx
