#pragma once
// The timeline's camera lane: the project's scenes over time as shots, and the lane's edits. The
// lane stores nothing of its own; every edit changes the layout cues or the base scene, and turns
// the cue it touches into a hand-made one so that the next run of the camera director keeps it.

#include <optional>
#include <vector>

#include "core/Director/CameraDirector/CameraShot.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/UUID.h"

namespace vx {
struct DemoProject;
}  // namespace vx

namespace vx::CameraLane {

// Moved cuts stay this far apart and this far before the end; a split keeps this far from both
// ends of the timeline and from every cut.
inline constexpr double kLeastCutGap = 0.6;
// Shots this short or shorter are not listed.
inline constexpr double kShortestShot = 0.001;

// The shots in time order: the opening shot with the base scene while no cue applies, then one per
// cue that lasts longer than kShortestShot.
std::vector<CameraShot> cameraShots(const DemoProject& project);

// The opening shot sets the base scene; a cue's shot gives that cue the scene, made by hand and
// without a reason. A cue id that matches no cue changes nothing.
void setShotScene(DemoProject& project, const CameraShot& shot, SceneLayout scene);

// Where the cue `id` would land if moved to `proposed`: kLeastCutGap after the cue before it (and
// not before 0) and, room permitting, kLeastCutGap before the cue after it or the end.
double clampedCueTime(const DemoProject& project, const UUID& id, double proposed);

// Moves the first cue with `id` to its clamped time and makes it hand-made.
void moveCue(DemoProject& project, const UUID& id, double to);

// A hand-made cue at `t` with the scene of the shot there; none when `t` is too close to an end
// of the timeline or to a cut, or lies in no shot.
std::optional<UUID> splitShot(DemoProject& project, double at);

// Removes every cue with `id`; the shot before it runs on to the next cut.
void removeCue(DemoProject& project, const UUID& id);

}  // namespace vx::CameraLane
