#pragma once
// Asks a camera for its full, unmoving view.

#include "platform/camera/Camera.h"

namespace vx::CameraFraming {

// Turns off any automatic framing that follows a face. V4L2 cameras have no such mode (a camera
// that crops on its own does it in its firmware, out of our reach), so this leaves the camera as it
// is; zoom and the other settings are never touched.
void useWidestView(Camera& camera);

}  // namespace vx::CameraFraming
