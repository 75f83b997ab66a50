#pragma once
// The voice that speaks a voiceover plan, with the speech service's settings for it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "core/Util/JSONCoding.h"

namespace vx {

struct VoiceSettings {
  // A voice id with this prefix names a voice of the computer's own speech synthesis.
  static constexpr std::string_view kSystemVoicePrefix = "system:";

  // The rest after kSystemVoicePrefix is a system voice's identifier; any other value is a voice of
  // the outside speech service.
  std::string voiceID;
  std::string voiceName;
  std::string modelID;
  double stability = 0;
  double similarityBoost = 0;
  double style = 0;
  // Speaking rate, 1 = normal; system voices use it too.
  double speed = 0;
  bool useSpeakerBoost = false;

  // Every key is required.
  static VoiceSettings decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const VoiceSettings&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::VoiceSettings> {
  std::size_t operator()(const vx::VoiceSettings& voice) const noexcept;
};
