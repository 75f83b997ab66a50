#pragma once
// The application model's gesture calls for the controls that drag (a slider's whole drag is one
// continuous edit, hence one undo step).

namespace vx {

class AppModel;
struct ContinuousEditing;

// Brackets a control's gestures in `model`'s beginContinuousEdit and endContinuousEdit; the model
// must outlive the control.
ContinuousEditing continuousEditing(AppModel& model);

}  // namespace vx
