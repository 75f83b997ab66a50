// WebRTC's voice processing through its module, loaded with the first processor.

#include "platform/audio/VoiceProcessor.h"
#include "platform/audio/webrtc/VoiceProcessingModule.h"
#include "platform/module/Modules.h"

namespace vx {

std::expected<std::unique_ptr<VoiceProcessor>, AudioError> makeWebRTCVoiceProcessor(
    int sampleRate, const VoiceProcessingSettings& settings) {
  const auto module = Modules::loaded<VoiceProcessingModule>();
  if (!module)
    return std::unexpected(AudioError(AudioError::Kind::processingUnavailable, module.error().message()));
  return (*module)->makeProcessor(sampleRate, settings);
}

}  // namespace vx
