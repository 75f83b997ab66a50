#pragma once
// One operation of the edit_timeline tool. All times are timeline seconds.

#include <utility>
#include <variant>

#include "core/Project/AudioRole.h"

namespace vx {

struct TimelineOp {
  // Keep only start…end.
  struct Trim {
    double start = 0;
    double end = 0;
    bool operator==(const Trim&) const = default;
  };
  // Remove start…end.
  struct Cut {
    double start = 0;
    double end = 0;
    bool operator==(const Cut&) const = default;
  };
  // Play start…end at `rate` times normal speed.
  struct Speed {
    double start = 0;
    double end = 0;
    double rate = 1;
    bool operator==(const Speed&) const = default;
  };
  // Split the clip under `time`.
  struct Split {
    double time = 0;
    bool operator==(const Split&) const = default;
  };
  struct Mute {
    AudioRole track = AudioRole::microphone;
    bool muted = true;
    bool operator==(const Mute&) const = default;
  };
  // Set the gain of the track.
  struct Volume {
    AudioRole track = AudioRole::microphone;
    double level = 1;
    bool operator==(const Volume&) const = default;
  };

  // The alternatives' order is the cases' order.
  std::variant<Trim, Cut, Speed, Split, Mute, Volume> value;

  static TimelineOp trim(double start, double end) { return {Trim{start, end}}; }
  static TimelineOp cut(double start, double end) { return {Cut{start, end}}; }
  static TimelineOp speed(double start, double end, double rate) { return {Speed{start, end, rate}}; }
  static TimelineOp split(double time) { return {Split{time}}; }
  static TimelineOp mute(AudioRole track, bool muted) { return {Mute{track, muted}}; }
  static TimelineOp volume(AudioRole track, double level) { return {Volume{track, level}}; }

  bool operator==(const TimelineOp&) const = default;
};

}  // namespace vx
