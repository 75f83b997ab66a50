#pragma once
// What the canvas shows at a moment: the screen alone, with the camera bubble over it, screen and
// camera in two panes, or the camera alone.

#include <array>
#include <string_view>

#include "core/Util/EnumTable.h"

namespace vx {

enum class SceneLayout { screenOnly, overlay, split, cameraOnly };

template <>
struct EnumTable<SceneLayout> {
  static constexpr std::string_view typeName = "SceneLayout";
  static constexpr std::array cases = {
      EnumCase{SceneLayout::screenOnly, "screenOnly", "Screen only"},
      EnumCase{SceneLayout::overlay, "overlay", "Camera overlay"},
      EnumCase{SceneLayout::split, "split", "Split screen"},
      EnumCase{SceneLayout::cameraOnly, "cameraOnly", "Camera only"},
  };
};

constexpr std::string_view id(SceneLayout scene) { return rawValue(scene); }

// The label of the scene's button in the camera lane.
std::string_view shortName(SceneLayout scene);
// The name of the symbol image drawn as the scene's icon.
std::string_view symbol(SceneLayout scene);

constexpr bool showsCamera(SceneLayout scene) { return scene != SceneLayout::screenOnly; }

}  // namespace vx
