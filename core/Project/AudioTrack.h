#pragma once
// The sound of one role: its clips on the timeline, its level and mute, its clean-up switches and
// how it is lowered under another role's sound.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "core/Project/AudioClip.h"
#include "core/Project/AudioRole.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

struct AudioTrack {
  static constexpr double kDefaultNoiseReductionStrength = 0.5;
  static constexpr double kDefaultDuckAmount = 0.7;

  UUID id;
  AudioRole role = AudioRole::microphone;
  // In stored order.
  std::vector<AudioClip> clips;
  double gain = 1;  // linear, applied on top of each clip's gain
  bool isMuted = false;
  bool noiseReduction = false;
  double noiseReductionStrength = kDefaultNoiseReductionStrength;  // 0…1
  bool voiceClarity = false;
  bool normalize = false;
  // The role under whose sound this track is lowered; none: never ducked.
  std::optional<AudioRole> duckedBy;
  // Fraction of the level taken away while ducked.
  double duckAmount = kDefaultDuckAmount;

  AudioTrack() = default;
  // Without a gain the track takes its role's default; the strength is kept within 0…1.
  AudioTrack(UUID id, AudioRole role, std::vector<AudioClip> clips = {},
             std::optional<double> gain = std::nullopt, bool isMuted = false, bool noiseReduction = false,
             double noiseReductionStrength = kDefaultNoiseReductionStrength, bool voiceClarity = false,
             bool normalize = false, std::optional<AudioRole> duckedBy = std::nullopt,
             double duckAmount = kDefaultDuckAmount);

  // The latest end of the clips, whatever their order; 0 without clips.
  double duration() const;

  // Only "role" is required; a missing "id" gets a new one.
  static AudioTrack decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const AudioTrack&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::AudioTrack> {
  std::size_t operator()(const vx::AudioTrack& track) const noexcept;
};
