#include <espeak-ng/speak_lib.h>
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/module/Modules.h"
#include "platform/tts/SpeechSynthesizer.h"
#include "platform/tts/espeak/EspeakModule.h"

namespace vx {
namespace {

// espeak-ng's words per minute: its normal pace and the bounds it accepts.
constexpr float kDefaultWordsPerMinute = 175;
constexpr float kMinimumWordsPerMinute = 80;
constexpr float kMaximumWordsPerMinute = 450;

// espeak-ng keeps a single synthesiser in process-wide state; every call takes this lock.
std::mutex& engineLock() {
  static std::mutex lock;
  return lock;
}


// Starts espeak-ng once, with the lock held; 0 when it cannot start.
int engineSampleRate() {
  static const int rate = [] {
    const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
    return r > 0 ? r : 0;
  }();
  return rate;
}

// "en-us" → "en-US"; a three-part "en-gb-x-rp" keeps its later parts in lower case.
std::string bcp47(const char* espeakLanguage) {
  std::string language(espeakLanguage);
  const std::size_t dash = language.find('-');
  if (dash == std::string::npos) return language;
  const std::size_t end = language.find('-', dash + 1);
  const std::size_t regionEnd = end == std::string::npos ? language.size() : end;
  if (regionEnd - dash - 1 == 2) {
    for (std::size_t i = dash + 1; i < regionEnd; ++i) {
      char& c = language[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return language;
}

// "mb-en1" speaks with the MBROLA database "en1".
bool mbrolaInstalled(std::string_view name) {
  if (name.starts_with("mb-")) name.remove_prefix(3);
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path("/usr/share/mbrola") / std::string(name), ec);
}

struct RenderState {
  const SpeechSynthesizer::BufferSink* sink = nullptr;
  int sampleRate = 0;
  std::vector<float> floats;
  bool stopped = false;
};

int synthCallback(short* wav, int count, espeak_EVENT* events) {
  auto* state = events ? static_cast<RenderState*>(events->user_data) : nullptr;
  if (!state || state->stopped) return 1;
  if (!wav || count <= 0) return 0;
  state->floats.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) state->floats[static_cast<std::size_t>(i)] = static_cast<float>(wav[i]) / 32768.0f;
  if (!(*state->sink)(SynthBuffer{state->floats, state->sampleRate})) {
    state->stopped = true;
    return 1;
  }
  return 0;
}

class EspeakSynthesizer final : public SpeechSynthesizer {
 public:
  std::vector<SynthVoice> voices() override {
    std::lock_guard lock(engineLock());
    std::vector<SynthVoice> out;
    if (engineSampleRate() == 0) return out;
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (; list && *list; ++list) {
      const espeak_VOICE* v = *list;
      if (!v->name || !v->identifier || !v->languages) continue;
      // "languages" is a run of (priority byte, NUL-terminated language) pairs; the first is the
      // voice's own language.
      const char* language = v->languages + 1;
      if (*language == '\0') continue;
      // MBROLA voices need diphone data of their own, which is rarely installed.
      const std::string_view identifier(v->identifier);
      if (identifier.starts_with("mb/") && !mbrolaInstalled(identifier.substr(3))) continue;
      SynthVoice voice;
      voice.identifier = v->identifier;
      voice.name = v->name;
      voice.language = bcp47(language);
      voice.isNovelty = std::string_view(v->identifier).starts_with("!v");
      out.push_back(std::move(voice));
    }
    return out;
  }

  float defaultRate() const override { return kDefaultWordsPerMinute; }

  std::expected<void, TTSError> render(const Utterance& utterance, const BufferSink& sink) override {
    std::lock_guard lock(engineLock());
    const int sampleRate = engineSampleRate();
    if (sampleRate == 0) {
      return std::unexpected(TTSError(TTSError::Kind::unavailable, "espeak-ng could not start (are its data files installed?)"));
    }
    // A missing voice leaves the default one in place, as the platform's rule is.
    if (!utterance.voiceIdentifier || espeak_SetVoiceByName(utterance.voiceIdentifier->c_str()) != EE_OK) {
      espeak_SetVoiceByName("en");
    }
    const float rate = std::clamp(utterance.rate, kMinimumWordsPerMinute, kMaximumWordsPerMinute);
    espeak_SetParameter(espeakRATE, static_cast<int>(rate + 0.5f), 0);
    RenderState state;
    state.sink = &sink;
    state.sampleRate = sampleRate;
    espeak_SetSynthCallback(synthCallback);
    const espeak_ERROR rc = espeak_Synth(utterance.text.c_str(), utterance.text.size() + 1, 0, POS_CHARACTER, 0,
                                         espeakCHARS_UTF8, nullptr, &state);
    if (rc != EE_OK && !state.stopped) {
      return std::unexpected(TTSError(TTSError::Kind::synthesisFailed, fmt::format("espeak-ng failed ({})", static_cast<int>(rc))));
    }
    return {};
  }
};

std::unique_ptr<SpeechSynthesizer> makeSynthesizer() { return std::make_unique<EspeakSynthesizer>(); }

constexpr EspeakModule kModule{&makeSynthesizer};

}  // namespace
}  // namespace vx

VEXMARA_MODULE_ENTRY const vx::EspeakModule* vexmaraVoiceModule() { return &vx::kModule; }
