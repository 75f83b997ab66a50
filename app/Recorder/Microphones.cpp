#include "app/Recorder/Microphones.h"

#include "core/Util/ControlCharacters.h"
#include "platform/audio/AudioCapture.h"

namespace vx {

std::vector<MicrophoneDevice> microphones(const AudioDevices& devices) {
  auto sources = devices.sources();
  if (!sources) return {};
  std::vector<MicrophoneDevice> result;
  for (const AudioSourceInfo& source : *sources) {
    if (source.isMonitor) continue;
    result.push_back({source.name, plainText(source.description.empty() ? source.name : source.description)});
  }
  return result;
}

std::vector<MicrophoneDevice> microphones() { return microphones(*makePulseAudioDevices()); }

}  // namespace vx
