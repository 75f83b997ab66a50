#pragma once
// Directing the camera of a recording: beats, their intents, shots planned for the project's
// style, written into the project as automatic layout cues. Hand-made cues stay as they are, and
// no automatic cue is written close to one.

#include <span>
#include <vector>

#include "core/Director/CameraDirector/BeatLabel.h"
#include "core/Director/CameraDirector/CameraDirectorReport.h"
#include "core/Director/CameraDirector/ClassifiedBeat.h"
#include "core/Director/CameraDirector/PlannedShot.h"
#include "core/Project/CameraDirectorStyle.h"

namespace vx {

struct DemoProject;

struct CameraDirector {
  // No automatic cue is written for a shot that starts closer than this to a hand-made cue.
  static constexpr double handMadeClearance = 1.5;

  CameraDirectorStyle style = CameraDirectorStyle::launch;

  // Replaces the project's automatic cues with those of a new plan (none without a camera
  // recording). Running it again on the same project and labels writes the same scenes at the
  // same times.
  CameraDirectorReport direct(DemoProject& project, std::span<const BeatLabel> labels) const;
  // The project's beats, classified with the labels.
  std::vector<ClassifiedBeat> classify(const DemoProject& project, std::span<const BeatLabel> labels) const;
  // Those beats planned for the style.
  std::vector<PlannedShot> plan(const DemoProject& project, std::span<const BeatLabel> labels) const;

  bool operator==(const CameraDirector&) const = default;
};

// Removes every automatic layout cue, keeping the others in their order.
void clearDirectorShots(DemoProject& project);

}  // namespace vx
