#include "app/Timeline/LaneReuse.h"

namespace vx {

LaneInputs LaneInputs::of(const DemoProject* project, const EditorSelection& selection,
                          const TimelineDrags& drags, const TimelineGeometry& geometry, bool isDirecting) {
  LaneInputs inputs;
  inputs.selection = selection;
  inputs.drags = drags;
  inputs.geometry = geometry;
  inputs.isDirecting = isDirecting;
  if (!project) return inputs;
  inputs.hasProject = true;
  inputs.clips = project->timeline.clips;
  inputs.silences = project->silences;
  inputs.zoomEvents = project->zoomEvents;
  inputs.overlays = project->overlays;
  inputs.redactions = project->redactions;
  inputs.captions = project->captions;
  return inputs;
}

}  // namespace vx
