#include <fmt/format.h>
#include <pocketsphinx.h>

#include <algorithm>
#include <cmath>

#include "platform/module/Modules.h"
#include "platform/speech/SpeechRecognizer.h"
#include "platform/speech/pocketsphinx/PocketsphinxModule.h"

namespace vx {
namespace {

// pocketsphinx's frames are 10 ms.
constexpr double kFrameSeconds = 0.01;
// An utterance is closed after this much audio even without a pause, so that the search's memory
// stays bounded on a recording without silences.
constexpr std::int64_t kMaximumUtteranceSamples = 30 * SpeechRecognizer::kSampleRate;

struct DecoderFree {
  void operator()(ps_decoder_t* d) const { ps_free(d); }
};
struct ConfigFree {
  void operator()(cmd_ln_t* c) const { cmd_ln_free_r(c); }
};

bool isEnglish(std::string_view locale) {
  const std::size_t end = locale.find_first_of("_-@.");
  std::string language(locale.substr(0, end));
  for (char& c : language)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return language == "en";
}

// "word(2)" is the dictionary's second pronunciation of "word".
std::string plainWord(std::string_view word) {
  if (word.ends_with(")")) {
    const std::size_t open = word.rfind('(');
    if (open != std::string_view::npos && open > 0) return std::string(word.substr(0, open));
  }
  return std::string(word);
}

// Markers of the search, not words: silence, sentence ends, noises ("[NOISE]", "++UH++").
bool isFiller(std::string_view word) {
  return word.empty() || word.starts_with("<") || word.starts_with("[") || word.starts_with("++");
}

class PocketsphinxRecognizer final : public SpeechRecognizer {
 public:
  PocketsphinxRecognizer(std::unique_ptr<cmd_ln_t, ConfigFree> config, std::unique_ptr<ps_decoder_t, DecoderFree> decoder)
      : config_(std::move(config)), decoder_(std::move(decoder)) {}

  std::expected<void, SpeechError> accept(std::span<const float> samples) override {
    while (!samples.empty()) {
      const std::size_t n = std::min<std::size_t>(samples.size(), 2048);
      pcm_.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const float s = std::clamp(samples[i], -1.0f, 1.0f);
        pcm_[i] = static_cast<int16>(std::lrint(s * 32767.0f));
      }
      if (auto ok = process(pcm_); !ok) return ok;
      samples = samples.subspan(n);
    }
    return {};
  }

  std::expected<std::vector<RecognizedWord>, SpeechError> finish() override {
    if (inUtterance_) {
      if (auto ok = endUtterance(); !ok) return std::unexpected(ok.error());
    }
    return std::move(words_);
  }

 private:
  std::expected<void, SpeechError> process(std::span<const int16> pcm) {
    if (!inUtterance_) {
      if (ps_start_utt(decoder_.get()) < 0) return failure("could not start an utterance");
      inUtterance_ = true;
      utteranceStart_ = position_;
      heardSpeech_ = false;
    }
    if (ps_process_raw(decoder_.get(), pcm.data(), pcm.size(), FALSE, FALSE) < 0) {
      return failure("could not process the audio");
    }
    position_ += static_cast<std::int64_t>(pcm.size());
    const bool inSpeech = ps_get_in_speech(decoder_.get()) != 0;
    if (inSpeech) heardSpeech_ = true;
    // The end of a stretch of speech, or an utterance that has run too long, closes it.
    if ((heardSpeech_ && !inSpeech) || position_ - utteranceStart_ >= kMaximumUtteranceSamples) {
      return endUtterance();
    }
    return {};
  }

  std::expected<void, SpeechError> endUtterance() {
    inUtterance_ = false;
    if (ps_end_utt(decoder_.get()) < 0) return failure("could not finish an utterance");
    // The decoder numbers its frames from the start of the stream, not of the utterance: a word
    // after a pause already carries its own time, and adding the utterance's start to it would
    // count the audio before that utterance twice.
    logmath_t* logmath = ps_get_logmath(decoder_.get());
    for (ps_seg_t* seg = ps_seg_iter(decoder_.get()); seg; seg = ps_seg_next(seg)) {
      const char* raw = ps_seg_word(seg);
      if (!raw || isFiller(raw)) continue;
      int startFrame = 0;
      int endFrame = 0;
      ps_seg_frames(seg, &startFrame, &endFrame);
      int32 acoustic = 0, language = 0, backoff = 0;
      const int32 probability = ps_seg_prob(seg, &acoustic, &language, &backoff);
      const double confidence = logmath ? logmath_exp(logmath, probability) : 0.0;
      RecognizedWord word;
      word.text = plainWord(raw);
      word.start = startFrame * kFrameSeconds;
      // The end frame is the word's last frame, included.
      word.end = std::max(word.start, (endFrame + 1) * kFrameSeconds);
      word.confidence = static_cast<float>(std::clamp(confidence, 0.0, 1.0));
      words_.push_back(std::move(word));
    }
    return {};
  }

  static std::unexpected<SpeechError> failure(std::string_view what) {
    return std::unexpected(SpeechError(SpeechError::Kind::recognitionFailed, std::string(what)));
  }

  std::unique_ptr<cmd_ln_t, ConfigFree> config_;
  std::unique_ptr<ps_decoder_t, DecoderFree> decoder_;
  std::vector<int16> pcm_;
  std::vector<RecognizedWord> words_;
  std::int64_t position_ = 0;
  std::int64_t utteranceStart_ = 0;
  bool inUtterance_ = false;
  bool heardSpeech_ = false;
};

std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError> makeRecognizer(
    std::string_view localeIdentifier, const std::filesystem::path& modelDirectory) {
  if (!isEnglish(localeIdentifier)) {
    return std::unexpected(SpeechError(SpeechError::Kind::unsupportedLanguage, std::string(localeIdentifier)));
  }
  const std::filesystem::path acoustic = modelDirectory / "en-us";
  const std::filesystem::path language = modelDirectory / "en-us.lm.bin";
  const std::filesystem::path dictionary = modelDirectory / "cmudict-en-us.dict";
  std::error_code ec;
  if (!std::filesystem::is_directory(acoustic, ec) || !std::filesystem::is_regular_file(language, ec) ||
      !std::filesystem::is_regular_file(dictionary, ec)) {
    return std::unexpected(SpeechError(SpeechError::Kind::modelMissing, modelDirectory.string()));
  }
  std::unique_ptr<cmd_ln_t, ConfigFree> config(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", acoustic.c_str(), "-lm",
                                                           language.c_str(), "-dict", dictionary.c_str(), "-logfn",
                                                           "/dev/null", nullptr));
  if (!config) return std::unexpected(SpeechError(SpeechError::Kind::recognitionFailed, "could not configure the recogniser"));
  std::unique_ptr<ps_decoder_t, DecoderFree> decoder(ps_init(config.get()));
  if (!decoder) return std::unexpected(SpeechError(SpeechError::Kind::modelMissing, modelDirectory.string()));
  return std::make_unique<PocketsphinxRecognizer>(std::move(config), std::move(decoder));
}

constexpr PocketsphinxModule kModule{&makeRecognizer};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::PocketsphinxModule* vexmaraSpeechModule() { return &vx::kModule; }
