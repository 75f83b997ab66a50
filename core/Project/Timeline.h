#pragma once
// The edited order of a recording: video clips in play order, mapping timeline time (seconds of
// the edited video from 0) to source time (seconds into an asset) and back.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Project/VideoClip.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"

namespace vx {

struct Timeline {
  // A split point within this distance of a clip edge splits nothing, so no clip shorter than
  // this is ever made.
  static constexpr double kSplitMargin = 0.001;
  // Clips that lie inside a removed range by this much are removed with it.
  static constexpr double kRemoveTolerance = 0.000001;

  // Play order. The edits keep the clips sorted by start and back to back from 0, but nothing
  // enforces it: every lookup scans in list order and takes the first match.
  std::vector<VideoClip> clips;

  Timeline() = default;
  explicit Timeline(std::vector<VideoClip> clips) : clips(std::move(clips)) {}
  // One clip over the whole of `asset`, `duration` seconds long, with a new id.
  Timeline(std::string asset, double duration);

  // The largest clip end, a negative duration counting as none; 0 without clips.
  double duration() const;

  // The clip playing at `t`, its start included and its end not; at or past the end of the
  // timeline the last clip, so that the last picture holds. Nothing before 0, in a gap or without
  // clips. No allocation: this runs for every rendered frame.
  const VideoClip* clip(double at) const;
  // The source time shown at `t`, held at the clip's end past it.
  std::optional<double> sourceTime(double at) const;
  // Where source time `s` plays (the first clip in list order that plays it, whatever its asset);
  // nothing when it was cut out.
  std::optional<double> timelineTime(double forSource) const;

  // Cuts the clip under `t` in two at `t`: the first half keeps the id, the second gets a new one.
  // Nothing happens within kSplitMargin of a clip edge or outside every clip.
  void split(double at);
  // Removes the video in `range` and closes the gap; only the clips change. Each end of the range
  // that lies within kSplitMargin of a clip edge moves onto that edge first, since no split can be
  // made there. Returns the range after that move (duration 0 when nothing is left to cut, and
  // then nothing changes): the cut that every other list in timeline time has to follow, so that
  // they lose exactly the time the clips lose.
  TimeRange remove(const TimeRange& range);
  // Sorts the clips by start (stable) and lays them end to end from 0. What each clip shows stays
  // the same; only where it plays moves.
  void closeGaps();
  // Keeps only the video inside `range`, which then starts at 0.
  void trim(const TimeRange& to);

  static Timeline decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const Timeline&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::Timeline> {
  std::size_t operator()(const vx::Timeline& t) const noexcept {
    std::size_t h = t.clips.size();
    for (const vx::VideoClip& c : t.clips) h = h * 31 + std::hash<vx::VideoClip>{}(c);
    return h;
  }
};
