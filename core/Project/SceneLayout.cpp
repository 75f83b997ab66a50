#include "core/Project/SceneLayout.h"

namespace vx {

std::string_view shortName(SceneLayout scene) {
  switch (scene) {
    case SceneLayout::screenOnly:
      return "Screen";
    case SceneLayout::overlay:
      return "Overlay";
    case SceneLayout::split:
      return "Split";
    case SceneLayout::cameraOnly:
      return "Camera";
  }
  return {};
}

std::string_view symbol(SceneLayout scene) {
  switch (scene) {
    case SceneLayout::screenOnly:
      return "rectangle";
    case SceneLayout::overlay:
      return "rectangle.inset.bottomright.filled";
    case SceneLayout::split:
      return "rectangle.split.2x1";
    case SceneLayout::cameraOnly:
      return "person.crop.rectangle";
  }
  return {};
}

}  // namespace vx
