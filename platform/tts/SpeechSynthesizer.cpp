#include "platform/tts/SpeechSynthesizer.h"

#include <mutex>

#include "platform/module/Modules.h"
#include "platform/tts/espeak/EspeakModule.h"

namespace vx {
namespace {

// espeak-ng's module is loaded when a voice is first listed or spoken, not when the synthesiser
// is made (which the application does as it starts).
class ModuleSynthesizer final : public SpeechSynthesizer {
 public:
  std::vector<SynthVoice> voices() override {
    SpeechSynthesizer* engine = loaded();
    return engine ? engine->voices() : std::vector<SynthVoice>{};
  }
  float defaultRate() const override {
    SpeechSynthesizer* engine = loaded();
    return engine ? engine->defaultRate() : kFallbackRate;
  }
  std::expected<void, TTSError> render(const Utterance& utterance, const BufferSink& sink) override {
    SpeechSynthesizer* engine = loaded();
    if (!engine) return std::unexpected(TTSError(TTSError::Kind::unavailable, failure_));
    return engine->render(utterance, sink);
  }

 private:
  // espeak-ng's normal pace in words per minute, for a synthesiser that cannot start.
  static constexpr float kFallbackRate = 175;

  SpeechSynthesizer* loaded() const {
    std::call_once(once_, [this] {
      const auto module = Modules::loaded<EspeakModule>();
      if (module) {
        engine_ = (*module)->makeSynthesizer();
      } else {
        failure_ = module.error().message();
      }
    });
    return engine_.get();
  }

  mutable std::once_flag once_;
  mutable std::unique_ptr<SpeechSynthesizer> engine_;
  mutable std::string failure_;
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> makeEspeakSynthesizer() { return std::make_unique<ModuleSynthesizer>(); }

}  // namespace vx
