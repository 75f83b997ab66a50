#include "capture/CameraFraming.h"

namespace vx::CameraFraming {

void useWidestView(Camera&) {}

}  // namespace vx::CameraFraming
