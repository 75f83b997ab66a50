#pragma once
// The open document's gesture calls for the controls that drag (a slider's whole drag is one
// continuous edit, hence one undo step).

namespace vx {

class OpenDocument;
struct ContinuousEditing;

// Brackets a control's gestures in `document`'s beginContinuousEdit and endContinuousEdit; the
// document must outlive the control.
ContinuousEditing continuousEditing(OpenDocument& document);

}  // namespace vx
