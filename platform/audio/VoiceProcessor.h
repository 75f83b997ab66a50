#pragma once
// Cleans a voice as it is recorded: high-pass filtering, noise suppression and automatic gain, on
// mono frames of 10 ms.

#include <expected>
#include <memory>
#include <span>

#include "platform/audio/AudioError.h"

namespace vx {

struct VoiceProcessingSettings {
  bool highPass = true;
  bool noiseSuppression = true;
  bool gainControl = true;
  bool operator==(const VoiceProcessingSettings&) const = default;
};

class VoiceProcessor {
 public:
  virtual ~VoiceProcessor() = default;
  virtual int sampleRate() const = 0;
  // Samples in one frame: 10 ms at the processor's rate.
  virtual int frameSize() const = 0;
  // Processes one frame of frameSize() mono samples in -1…1, in place.
  virtual std::expected<void, AudioError> process(std::span<float> frame) = 0;
};

// WebRTC's audio processing module. `sampleRate` is one of 8000, 16000, 32000 or 48000.
std::expected<std::unique_ptr<VoiceProcessor>, AudioError> makeWebRTCVoiceProcessor(
    int sampleRate, const VoiceProcessingSettings& settings = VoiceProcessingSettings());

}  // namespace vx
