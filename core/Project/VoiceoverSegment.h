#pragma once
// One line of narration: its text, where it sits on the timeline and the audio spoken for it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Util/JSONCoding.h"
#include "core/Util/UUID.h"

namespace vx {

struct VoiceoverSegment {
  static constexpr double kDefaultTrailingPause = 0.35;

  UUID id;
  std::string text;
  // Timeline second the segment is pinned to; none: it follows the previous segment.
  std::optional<double> anchor;
  // Name of the spoken file in the package's assets folder, and its length in seconds.
  std::optional<std::string> audioAsset;
  std::optional<double> audioDuration;
  // Timeline second where layout placed it.
  double start = 0;
  // Silence kept after it before the next segment may start.
  double trailingPause = kDefaultTrailingPause;
  // The audio no longer matches the text or the voice.
  bool isDirty = true;

  // A new line with nothing spoken yet, placed at 0 until the plan is laid out.
  static VoiceoverSegment line(std::string text);

  // The audio's length when known, else the estimate of the text.
  double duration() const;
  double end() const { return start + duration() + trailingPause; }
  bool hasAudio() const { return audioAsset.has_value() && !isDirty; }

  static VoiceoverSegment decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const VoiceoverSegment&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::VoiceoverSegment> {
  std::size_t operator()(const vx::VoiceoverSegment& segment) const noexcept;
};
