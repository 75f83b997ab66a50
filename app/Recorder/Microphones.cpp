#include "app/Recorder/Microphones.h"

#include "platform/audio/AudioCapture.h"

namespace vx {

namespace {

// `text` (UTF-8) without C0 and C1 controls and without the bidi embeddings, overrides and
// isolates (U+202A…U+202E, U+2066…U+2069), which could make a name read as something else.
std::string plainText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    if (byte == 0xE2 && i + 2 < text.size()) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      const auto third = static_cast<unsigned char>(text[i + 2]);
      if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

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
