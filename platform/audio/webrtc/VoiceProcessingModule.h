#pragma once
// What the voice-processing module (vexmara-voiceprocessing.so, with WebRTC's audio processing)
// gives the program: the processor behind makeWebRTCVoiceProcessor, loaded when a recording or a
// voice isolation first cleans a voice.

#include <expected>
#include <memory>
#include <string_view>

#include "platform/audio/VoiceProcessor.h"

namespace vx {

struct VoiceProcessingModule {
  static constexpr std::string_view kName = "vexmara-voiceprocessing";
  static constexpr const char* kEntry = "vexmaraVoiceProcessingModule";

  std::expected<std::unique_ptr<VoiceProcessor>, AudioError> (*makeProcessor)(
      int sampleRate, const VoiceProcessingSettings& settings);
};

}  // namespace vx
