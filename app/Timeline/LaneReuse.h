#pragma once
// What the lanes were built from, so that a new build keeps the rows of the one before whose
// inputs did not change (a split rebuilds the screen and privacy rows, not the captions of the
// hour) instead of making every item and its texts again.

#include <cstdint>
#include <vector>

#include "app/Timeline/LaneModel.h"
#include "core/Project/DemoProject.h"

namespace vx {

// The parts of the document, and the view inputs, that the rows a build may keep read.
struct LaneInputs {
  bool hasProject = false;
  std::vector<VideoClip> clips;
  std::vector<SilenceSpan> silences;
  std::vector<ZoomEvent> zoomEvents;
  std::vector<Overlay> overlays;
  std::vector<RedactionTrack> redactions;
  CaptionTrack captions;
  EditorSelection selection;
  TimelineDrags drags;
  TimelineGeometry geometry;
  bool isDirecting = false;

  static LaneInputs of(const DemoProject* project, const EditorSelection& selection,
                       const TimelineDrags& drags, const TimelineGeometry& geometry, bool isDirecting);
};

// An earlier build and its inputs; a build moves the rows it keeps out of `before` and marks them
// in `kept` (by row index, the same in both builds).
struct LaneReuse {
  LaneModel& before;
  const LaneInputs& was;
  std::vector<std::uint8_t> kept;  // 1 where kept
};

}  // namespace vx
