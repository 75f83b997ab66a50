#pragma once
// The moments of work of a recording that has a pointer track but no clicks, because the desktop
// kept them back (GNOME and KDE on Wayland without access to the input devices): the pointer
// coming to rest, and the picture then changing near it (a button pressed, a field typed into, a
// menu opened). Each stands for a click there, marked as inferred. A pointer that only passes, or
// rests where nothing near it changes, gives none.
//
// The finder asks for the pictures it needs, in time order, and is handed them one at a time as
// coarse grids, so that the movie is read in one forward pass and only one picture is kept.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "core/Director/CoarsePicture.h"
#include "core/Metadata/ClickEvent.h"
#include "core/Metadata/CursorSample.h"
#include "core/Metadata/RecordingMetadata.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

class WorkMomentFinder {
 public:
  struct Rest {
    double start = 0;  // the pointer arrived
    double end = 0;    // it moved on, or the recording ended
    UnitPoint2 position;
    bool operator==(const Rest&) const = default;
  };

  // A pointer resting keeps within this share of the picture's longer side of where it stopped,
  // for at least kShortestRest seconds.
  static constexpr double kRestReach = 0.006;
  static constexpr double kShortestRest = 0.45;
  // The first picture of a rest is this long after the pointer arrived, once what the pointer's
  // coming changed (a button lit up beneath it) is on screen; later pictures follow every
  // kLookEvery seconds, and one at the rest's end.
  static constexpr double kSettle = 0.2;
  static constexpr double kLookEvery = 0.25;
  // Near the pointer is within this share of the longer side of it, across and down; a change
  // there is at least this many cells of a CoarsePicture.
  static constexpr double kNearReach = 0.08;
  static constexpr int kLeastChangedCells = 5;

  // Whether the recording's moments of work must be found in its pictures: it has a pointer track
  // and no clicks, and its input could not be read.
  static bool applies(const RecordingMetadata& metadata);
  // Where the pointer of `samples` (in time order) rested; `pictureSize` gives the unit
  // coordinates their proportion, and a rest still running at `duration` ends there.
  static std::vector<Rest> rests(std::span<const CursorSample> samples, double duration, Size2 pictureSize);

  explicit WorkMomentFinder(const RecordingMetadata& metadata);

  // The recorded times whose pictures the finder looks at, in ascending order.
  const std::vector<double>& pictureTimes() const { return times_; }
  // The picture at the next time of pictureTimes(); nullptr when none could be made there.
  // Pictures beyond the last time are ignored.
  void see(const CoarsePicture* picture);
  // The moments found so far, in time order: one left click each, placed and inferred, at the
  // last picture before the change was seen.
  const std::vector<ClickEvent>& moments() const { return moments_; }

 private:
  struct Look {
    double time = 0;
    std::size_t rest = 0;
    bool isFirst = false;
  };

  std::vector<Rest> rests_;
  std::vector<Look> looks_;
  std::vector<double> times_;
  Size2 pictureSize_;
  std::size_t next_ = 0;
  std::optional<CoarsePicture> first_;
  bool found_ = false;
  std::vector<ClickEvent> moments_;
};

}  // namespace vx
