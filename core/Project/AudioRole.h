#pragma once
// The source of sound an audio track holds; its raw value names the track everywhere, the agent's
// tools included.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class AudioRole { microphone, system, voiceover, music, camera };

template <>
struct EnumTable<AudioRole> {
  static constexpr std::string_view typeName = "AudioRole";
  static constexpr std::array cases = {
      EnumCase{AudioRole::microphone, "microphone", "Microphone"},
      EnumCase{AudioRole::system, "system", "System Audio"},
      EnumCase{AudioRole::voiceover, "voiceover", "Voiceover"},
      EnumCase{AudioRole::music, "music", "Music"},
      EnumCase{AudioRole::camera, "camera", "Camera"},
  };
};

// The level a new track of the role gets: system sound sits under the voice, music far under it.
constexpr double defaultGain(AudioRole role) {
  switch (role) {
    case AudioRole::system:
      return 0.7;
    case AudioRole::music:
      return 0.15;
    case AudioRole::microphone:
    case AudioRole::voiceover:
    case AudioRole::camera:
      return 1.0;
  }
  return 1.0;
}

}  // namespace vx
