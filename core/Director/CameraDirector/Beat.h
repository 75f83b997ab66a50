#pragma once
// One stretch of the timeline that the camera director shoots as a unit, with what happened in it.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/Util/TimeRange.h"

namespace vx {

struct Beat {
  // A beat with at least this share of voiced slots is spoken.
  static constexpr double kSpeakingShare = 0.35;

  TimeRange range;    // timeline seconds
  double speech = 0;  // share of the beat's quarter-second slots that are voiced
  std::string text;   // the words said in the beat, joined by single spaces
  int clicks = 0;
  int keys = 0;             // keystroke events
  double cursorTravel = 0;  // unit coordinates of the source frame per second
  // Share of the beat's slots in which a face was found; absent when no slot has a reading.
  std::optional<double> faceVisible;
  // Share of the face-visible slots in which the face looked into the lens; absent without a
  // head-pose reading in any of them.
  std::optional<double> lookingAtCamera;
  bool startsWithSceneChange = false;

  bool isSpeaking() const { return speech >= kSpeakingShare; }

  bool operator==(const Beat&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::Beat> {
  std::size_t operator()(const vx::Beat& beat) const noexcept;
};
