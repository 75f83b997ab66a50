#include "capture/CameraFraming.h"

namespace vx::CameraFraming {

void useWidestView(Camera& camera) { camera.useWidestView(); }

}  // namespace vx::CameraFraming
