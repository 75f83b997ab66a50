#include "core/Project/CameraLook.h"

namespace vx {

CameraGrade grade(CameraLook look) {
  //                 exposure contrast saturation temperature tint  lift   vignette splitTone
  switch (look) {
    case CameraLook::natural:
      return {0, 1, 1, 0, 0, 0, 0, 0};
    case CameraLook::warm:
      return {0, 1, 1.05, 0.35, 0.05, 0, 0, 0};
    case CameraLook::cool:
      return {0, 1, 0.95, -0.35, -0.03, 0, 0, 0};
    case CameraLook::vivid:
      return {0, 1.12, 1.35, 0, 0, 0, 0, 0};
    case CameraLook::muted:
      return {0, 0.92, 0.7, 0, 0, 0.04, 0, 0};
    case CameraLook::film:
      return {0, 1.08, 0.85, 0.12, 0, 0.06, 0.35, 0};
    case CameraLook::golden:
      return {0.1, 1, 1.1, 0.55, 0.08, 0, 0.2, 0};
    case CameraLook::tealOrange:
      return {0, 1.1, 1.15, 0, 0, 0, 0, 0.6};
    case CameraLook::pastel:
      return {0.15, 0.85, 0.75, 0, 0, 0.08, 0, 0};
    case CameraLook::studio:
      return {0.12, 1.05, 1.02, 0.05, 0, 0, 0, 0};
    case CameraLook::mono:
      return {0, 1, 0, 0, 0, 0, 0, 0};
    case CameraLook::noir:
      return {0, 1.35, 0, 0, 0, -0.02, 0.55, 0};
    case CameraLook::lut:
      return {0, 1, 1, 0, 0, 0, 0, 0};
  }
  return {};
}

}  // namespace vx
