#pragma once
// What one of our windows draws, as a patch of the screen where it stands.

#include "platform/display/ScreenPatch.h"

class QWidget;

namespace vx {

// The window's drawing as it is now and its place, in the display's pixels.
ScreenPatch windowPatch(QWidget& window);

}  // namespace vx
