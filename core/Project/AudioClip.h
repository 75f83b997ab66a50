#pragma once
// One piece of an audio file placed on the timeline, with its level and linear fades.

#include <cstddef>
#include <functional>
#include <string>

#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct AudioClip {
  static constexpr double kMinimumSpeed = 0.1;
  // Background music rises and falls gently; narration only loses its clicks at the edges.
  static constexpr double kMusicFadeIn = 0.8;
  static constexpr double kMusicFadeOut = 1.2;
  static constexpr double kVoiceoverFadeIn = 0.04;
  static constexpr double kVoiceoverFadeOut = 0.08;

  UUID id;
  // Name of the file in the package's assets folder.
  std::string asset;
  double start = 0;        // timeline seconds
  double sourceStart = 0;  // seconds into the file
  double duration = 0;     // timeline seconds
  double gain = 1;         // linear
  double fadeIn = 0;       // seconds; 0 or less: none
  double fadeOut = 0;      // seconds; 0 or less: none
  double speed = 1;        // file seconds per timeline second

  AudioClip() = default;
  // A clip made in code floors `duration` at 0 and `speed` at the minimum, either taking its
  // floor when it is not a number; a clip read from JSON keeps what was stored.
  AudioClip(UUID id, std::string asset, double start, double sourceStart, double duration, double gain,
            double fadeIn, double fadeOut, double speed);

  // The clip that plays a separately recorded file in step with the video, `offset` being how much
  // later than the video's first frame the file started (negative: earlier).
  static AudioClip placed(std::string asset, double fileDuration, double offset, double videoDuration);

  // Music under the whole video from its start, and one spoken line at its place: from the start
  // of their files, at full gain and normal speed, with a new id.
  static AudioClip backgroundMusic(std::string asset, double duration);
  static AudioClip voiceover(std::string asset, double start, double duration);

  // Seconds of the file the clip consumes.
  double sourceSpan() const { return duration * speed; }
  // Where the clip plays, a negative duration counting as none.
  TimeRange range() const { return {start, duration > 0 ? duration : 0}; }
  // The clip's own level at timeline time `t` (the track's gain not included): its gain inside
  // [start, start + duration), ramped by the fades, which multiply where they overlap; 0 outside.
  double envelope(double t) const;

  static AudioClip decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const AudioClip&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::AudioClip> {
  std::size_t operator()(const vx::AudioClip& clip) const noexcept;
};
