#pragma once
// The computer's own speech synthesis: its installed voices, and one utterance rendered to PCM
// buffers handed to the caller as they are made.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace vx {

struct SynthVoice {
  enum class Quality { standard, enhanced, premium };

  // What the synthesiser knows the voice by ("gmw/en-US").
  std::string identifier;
  // What people read ("English (America)").
  std::string name;
  // BCP-47 form, region in upper case ("en-US", "fr").
  std::string language;
  Quality quality = Quality::standard;
  // Joke and effect voices, which a narration never wants.
  bool isNovelty = false;

  bool operator==(const SynthVoice&) const = default;
};

struct Utterance {
  std::string text;
  // Absent, or naming no installed voice: the synthesiser's default voice.
  std::optional<std::string> voiceIdentifier;
  // In the synthesiser's own unit (SpeechSynthesizer::defaultRate); kept within its bounds.
  float rate = 0;
};

// Mono 32-bit float samples in -1…1, valid only during the call that hands them over.
struct SynthBuffer {
  std::span<const float> samples;
  int sampleRate = 0;
};

class TTSError {
 public:
  enum class Kind {
    // The synthesiser could not be started (its data files are missing).
    unavailable,
    // Synthesis of the text failed.
    synthesisFailed,
  };

  TTSError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  const std::string& message() const { return detail_; }
  bool operator==(const TTSError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

class SpeechSynthesizer {
 public:
  // Returns false to end the utterance early.
  using BufferSink = std::function<bool(const SynthBuffer&)>;

  virtual ~SpeechSynthesizer() = default;
  virtual std::vector<SynthVoice> voices() = 0;
  // The rate of normal speech.
  virtual float defaultRate() const = 0;
  // Renders `utterance`, handing each buffer to `sink` in order on the calling thread, and returns
  // once the last has been handed over (or the sink asked to stop).
  virtual std::expected<void, TTSError> render(const Utterance& utterance, const BufferSink& sink) = 0;
};

// espeak-ng. It keeps one synthesiser per process, so every instance takes turns on it.
// espeak-ng has no quality tiers: every voice is `standard`, and lists ordered by quality fall back
// to the name. Its variants (the effect voices) are not listed.
std::unique_ptr<SpeechSynthesizer> makeEspeakSynthesizer();

}  // namespace vx
