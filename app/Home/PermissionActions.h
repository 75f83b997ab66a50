#pragma once
// The permission views' steps done for real: a request is a fresh probe of PermissionCenter on a
// worker (a probe may wait for the sound server), answered on the main thread; the settings are
// the desktop's own, where it has them; a refresh is the model's readings'.

#include <QObject>

#include "app/Home/PermissionRows.h"

namespace vx {

class PermissionReadings;

namespace PermissionActions {

// Answers of requests arrive only while `guard` exists. `markSentToScreenRecording` is left empty
// for the view to fill.
PermissionRows::FlipActions system(PermissionReadings& readings, QObject* guard);

}  // namespace PermissionActions
}  // namespace vx
