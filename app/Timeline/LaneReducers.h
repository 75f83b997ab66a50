#pragma once
// The lanes' own rules for gestures and derived items: how a video clip is drawn while trimmed and
// where its edge may go, where a camera cut or move marker lands, how far an audio clip may be
// trimmed inside its file, and the redaction bars of the privacy lane.

#include <optional>
#include <string>
#include <vector>

#include "app/Timeline/MovableBlock.h"
#include "app/Timeline/TimelineDrags.h"
#include "core/Project/ClipEdge.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

struct AudioClip;
struct DemoProject;
struct VideoClip;

// One redaction bar: a stretch of the timeline in which a track covers something.
struct RedactionBlock {
  UUID track;
  int index = 0;   // within the track
  TimeRange span;  // timeline seconds
  bool enabled = true;
  bool operator==(const RedactionBlock&) const = default;

  // The track's UUID in upper case, "-", the bar's index within the track; made when asked for,
  // as a row of hundreds of covers is built on every edit and its ids are read rarely.
  std::string id() const;
};

namespace LaneReducers {

// The shortest clip a video trim leaves, and the shortest span drawn while trimming.
inline constexpr double kShortestTrimmedClip = 0.1;
inline constexpr double kShortestDrawnTrim = 0.02;
inline constexpr double kTrimThreshold = 1;
inline constexpr double kTrimHandleWidth = 9;
inline constexpr double kNarrowestClip = 2;
inline constexpr double kMutedClipOpacity = 0.55;
inline constexpr double kClipSpeeds[] = {0.5, 0.75, 1, 1.5, 2, 3};

// Where a clip's block is drawn (start, width in seconds): from the trim under way when it is
// this clip's, else the clip's own span.
TimeRange clipBounds(const VideoClip& clip, const std::optional<TrimDrag>& trimming);
// The dragged edge's place for a pointer at timeline time `t`: the pointer itself, held to the
// trim bounds when the clip has any.
TrimDrag trimmed(const DemoProject* project, const UUID& clip, ClipEdge edge, double t);

// A cut dragged by `translation` seconds from its cue's time, clamped among the other cues; none
// when the cue is gone.
std::optional<CutDrag> draggedCut(const DemoProject* project, const UUID& cue, double translation);
// The same for a camera-move marker among the other moves.
std::optional<CutDrag> draggedMove(const DemoProject* project, const UUID& move, double translation);

// How far an audio clip may be trimmed: from where its file would begin to where it ends; none
// when the file is shorter than where the clip begins in it, so no inverted range is ever made.
std::optional<MovableBlock::Bounds> audioTrimBounds(const DemoProject& project, const AudioClip& clip);

// The bars of every track, in track order and within a track in timeline order. A track belongs
// to its asset: only clips of that asset show it, as the canvas draws covers.
std::vector<RedactionBlock> redactionBlocks(const DemoProject* project);

}  // namespace LaneReducers

}  // namespace vx
