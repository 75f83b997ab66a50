#pragma once
// The camera inspector's changes that do more than store one camera field: the director style, the
// base layout, the cues and moves (at the playhead's timeline time), the placement and timing, face
// tracking, the looks and the crop sliders. Each is one edit of the open project.

#include "app/Inspectors/CameraEffectsState.h"
#include "app/Inspectors/CustomBinding.h"
#include "core/Project/CameraDirectorStyle.h"
#include "core/Project/CameraLook.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/UUID.h"

namespace vx {

class AppModel;
class EditorPreview;

namespace CameraEdits {

CustomBinding<CameraDirectorStyle> directorStyle(AppModel& model);
// A pick sets the base layout and drops every cue; the layout already shown with no cues is no edit.
CustomBinding<SceneLayout> baseLayout(AppModel& model);

// A hand-made cue at the playhead's timeline time.
void addCue(AppModel& model, const EditorPreview& preview, SceneLayout scene);
// The cue becomes hand-made with the new scene; its own scene again is no edit.
void retargetCue(AppModel& model, const UUID& id, SceneLayout scene);
void deleteCue(AppModel& model, const UUID& id);

// The placement clears a dragged position; the shown placement with none is no edit.
CustomBinding<CameraPlacement> placement(AppModel& model);
void resetCustomSpot(AppModel& model);
// Stores hundredths; steps of 0.004 s or less are no edit.
CustomBinding<double> timing(AppModel& model);

void addMove(AppModel& model, const EditorPreview& preview);
void setMovePlacement(AppModel& model, const UUID& id, CameraPlacement placement);
void deleteMove(AppModel& model, const UUID& id);

// On: the model turns tracking on (and finds the faces the first time). Off: one edit.
CustomBinding<bool> faceTracking(AppModel& model);
// A preset keeps a loaded table; `lut` uses the loaded table again.
void setLook(AppModel& model, CameraLook look);

// One of the crop sliders: `field` names zoom, x or y of the slider form.
CustomBinding<double> crop(AppModel& model, double CameraCrop::Control::*field);

}  // namespace CameraEdits

}  // namespace vx
