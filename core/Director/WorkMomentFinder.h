#pragma once
// The moments of work of a recording that has a pointer track but no clicks, because the desktop
// kept them back (GNOME and KDE on Wayland without access to the input devices): the pointer
// coming to rest, and the picture then changing near it (a button pressed, a field typed into, a
// menu opened), the change reaching the pointer. Each stands for a click there, marked as
// inferred. A pointer that only passes, or rests where nothing at it changes, gives none; nor does
// one resting over something that changes by itself (an animation): the place was changing before
// the pointer stopped there, or, not seen still before it changed, changed again at the next look,
// or changed only once the pointer had been still for a while.
//
// The finder asks for the pictures it needs, in time order, and is handed them one at a time as
// coarse grids, so that only one picture is kept. Each rest is judged on its own pictures alone,
// so that the rests can be shared out between finders (one for each stretch of the movie read).

#include <cstddef>
#include <limits>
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
    // When the pointer left the rest before (or -infinity for the first): the pictures that show
    // the place before the pointer came are taken after it, so that each rest has its own.
    double after = -std::numeric_limits<double>::infinity();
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
  // The change reaches the pointer: some of it lies within this share of the longer side of it.
  static constexpr double kTouchReach = 0.01;
  // Pictures of the place before the pointer came, these many seconds before it stopped (at
  // uneven intervals, which an animation's period is unlikely to match both of), where the rest
  // before left time for them: a place that changed between them changes by itself.
  static constexpr double kLooksBefore[] = {0.6, 0.47, 0.35};
  // A change seen later than this after the pointer stopped is no one's doing.
  static constexpr double kLongestWait = 3.0;

  // Whether the recording's moments of work must be found in its pictures: it has a pointer track
  // and no clicks, and its input could not be read.
  static bool applies(const RecordingMetadata& metadata);
  // Where the pointer of `samples` (in time order) rested; `pictureSize` gives the unit
  // coordinates their proportion, and a rest still running at `duration` ends there.
  static std::vector<Rest> rests(std::span<const CursorSample> samples, double duration, Size2 pictureSize);

  explicit WorkMomentFinder(const RecordingMetadata& metadata);
  // A finder for some of the rests of a picture of `pictureSize`, in time order.
  WorkMomentFinder(std::vector<Rest> rests, Size2 pictureSize);

  // The recorded times whose pictures the finder looks at, in ascending order.
  const std::vector<double>& pictureTimes() const { return times_; }
  // The picture at the next time of pictureTimes(); nullptr when none could be made there.
  // Pictures beyond the last time are ignored.
  void see(const CoarsePicture* picture);
  // Whether the picture at the next time would be looked at: not once its rest has given its
  // moment or been judged to have none, nor when the picture it would be compared with could not
  // be made. see(nullptr) passes such a time.
  bool looksAtNext() const;
  // The moments found so far, in time order: one left click each, placed and inferred, at the
  // last picture before the change was seen.
  const std::vector<ClickEvent>& moments() const { return moments_; }

 private:
  // The place before the pointer came (twice), the rest's first picture, and the later ones.
  enum class LookKind { before, beforeAgain, first, later };
  struct Look {
    double time = 0;
    std::size_t rest = 0;
    LookKind kind = LookKind::later;
  };

  // The change at the rest's pointer from `reference` to `picture`, in cells.
  int changeAtPointer(const CoarsePicture& picture, const CoarsePicture& reference, const Rest& rest) const;
  void addMoment(double at, const Rest& rest);

  std::vector<Rest> rests_;
  std::vector<Look> looks_;
  std::vector<double> times_;
  Size2 pictureSize_;
  std::size_t next_ = 0;
  // What is known of the current rest: the place before the pointer came, whether it changed
  // then (or was seen still), the first picture, whether a later one showed no change yet, and
  // whether the rest is done (its moment given, or judged to have none).
  std::optional<CoarsePicture> before_;
  std::optional<CoarsePicture> lastBefore_;
  bool changedBefore_ = false;
  bool stillBefore_ = false;
  std::optional<CoarsePicture> first_;
  bool stillSince_ = false;
  // A change at a place not yet seen still, made by `pendingAt_`: a moment if the next look shows
  // it held.
  std::optional<CoarsePicture> pending_;
  double pendingAt_ = 0;
  bool done_ = false;
  std::vector<ClickEvent> moments_;
};

}  // namespace vx
