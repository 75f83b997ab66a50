#pragma once
// Carries out the timeline's actions on the application model: each one that changes the document
// is exactly one OpenDocument::edit (which records nothing for an unchanged document); selections and
// seeks are no edits. Times at the playhead go through PlayheadTime.

#include "app/Timeline/TimelineAction.h"

namespace vx {
class AppModel;
}  // namespace vx

namespace vx::TimelineActions {

// `playhead` is the preview's time (presentation seconds) when the action is carried out.
PreviewRequest perform(AppModel& model, const TimelineAction& action, double playhead);

}  // namespace vx::TimelineActions
