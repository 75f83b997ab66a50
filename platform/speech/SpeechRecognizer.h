#pragma once
// Speech recognition on the computer: 16 kHz mono PCM in, timed words out. Audio is taken in blocks
// as it is read, so a long recording is never held whole.

#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

struct RecognizedWord {
  std::string text;
  // Seconds from the first sample handed over.
  double start = 0;
  double end = 0;
  // 0…1.
  float confidence = 0;

  bool operator==(const RecognizedWord&) const = default;
};

class SpeechError {
 public:
  enum class Kind {
    // No model for the language.
    unsupportedLanguage,
    // The language's model files are not installed.
    modelMissing,
    // The recogniser failed; the detail is its own text.
    recognitionFailed,
  };

  SpeechError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  const std::string& message() const { return detail_; }
  bool operator==(const SpeechError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

class SpeechRecognizer {
 public:
  static constexpr int kSampleRate = 16'000;

  virtual ~SpeechRecognizer() = default;
  // The next samples, mono, -1…1, at kSampleRate.
  virtual std::expected<void, SpeechError> accept(std::span<const float> samples) = 0;
  // The words of everything accepted, in time order; the recogniser is spent afterwards.
  virtual std::expected<std::vector<RecognizedWord>, SpeechError> finish() = 0;
};

// pocketsphinx with the US English model ("pocketsphinx-en-us"), for any locale whose language is
// English ("en", "en_US", "en-GB"); others are `unsupportedLanguage`. `modelDirectory` holds the
// acoustic model ("en-us"), the language model ("en-us.lm.bin") and the dictionary
// ("cmudict-en-us.dict").
//
// Its accuracy is far below what people expect of transcription, synthetic speech most of all:
// word timing is dependable, the words often are not. It sits behind this interface so that a
// better engine can take its place.
std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> makePocketsphinxRecognizer(
    std::string_view localeIdentifier,
    const std::filesystem::path& modelDirectory = "/usr/share/pocketsphinx/model/en-us");

}  // namespace vx
