#pragma once
// Moving the playhead from the timeline: hovering shows any moment without moving the playhead
// for good, a click or a drag on the background moves it, and leaving the timeline returns it to
// where it rested. The machine's output is the seeks to make (presentation time) and the
// preview's scrubbing mode; it calls nothing itself.

#include <optional>

#include "app/Timeline/TimelineGeometry.h"

namespace vx {

struct DemoProject;

struct ScrubEffect {
  std::optional<double> seek;       // presentation seconds
  std::optional<bool> isScrubbing;  // the preview's scrubbing mode, when it changes
  bool operator==(const ScrubEffect&) const = default;
};

class HoverScrub {
 public:
  // The timeline under the pointer while hovering (timeline seconds), and the playhead to which
  // leaving returns (presentation seconds); both none while idle.
  const std::optional<double>& hoverTime() const { return hoverTime_; }
  const std::optional<double>& restingTime() const { return restingTime_; }

  // The pointer over the content at x. `busy`: a clip trim or a block move is under way.
  ScrubEffect hover(double x, const DemoProject* project, const TimelineGeometry& geometry, double playhead,
                    bool isPlaying, bool busy);
  // The pointer left the content. While playing or busy it forgets where it rested, without a
  // seek, so that a later leave cannot jump back to where playback began.
  ScrubEffect leave(bool isPlaying, bool busy);
  // A press or a drag of the background at x; nothing while a clip trim is under way.
  ScrubEffect drag(double x, const DemoProject* project, const TimelineGeometry& geometry, bool trimming);
  // The end of a press or drag of the background.
  ScrubEffect release();
  // A click on an item that sought itself (a marker, a bar): the playhead stays where the click
  // left it when the pointer leaves.
  void settle(double playhead);
  // The timeline was laid out anew (a trim or a cut changed its length): a hover time beyond the
  // new end moves to the end, and the preview with it.
  ScrubEffect fit(const DemoProject* project, const TimelineGeometry& geometry);
  // Playback started: the place it started from is no place to return to.
  void playbackStarted() { restingTime_.reset(); }

 private:
  std::optional<double> hoverTime_;
  std::optional<double> restingTime_;
};

}  // namespace vx
