#pragma once
// Asks a camera for its full, unmoving view.

#include "platform/camera/Camera.h"

namespace vx::CameraFraming {

// Shows the camera's full field of view. V4L2 has no automatic framing that follows a face to turn
// off (a camera that crops on its own does it in its firmware, out of our reach); the nearest it has
// is asked for instead: zoom at its minimum, pan and tilt at their defaults, where the camera offers
// those controls. Nothing else is touched.
void useWidestView(Camera& camera);

}  // namespace vx::CameraFraming
