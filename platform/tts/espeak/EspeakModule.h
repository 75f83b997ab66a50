#pragma once
// What the system-voice module (vexmara-voice.so, with espeak-ng) gives the program.

#include <memory>
#include <string_view>

#include "platform/tts/SpeechSynthesizer.h"

namespace vx {

struct EspeakModule {
  static constexpr std::string_view kName = "vexmara-voice";
  static constexpr const char* kEntry = "vexmaraVoiceModule";

  std::unique_ptr<SpeechSynthesizer> (*makeSynthesizer)();
};

}  // namespace vx
