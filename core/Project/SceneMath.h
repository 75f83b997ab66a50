#pragma once
// The project's scene at a time, and how a scene is expressed in the canvas layout and the camera
// switches. The document's scene operations apply these to its own fields.

#include <span>

#include "core/Project/CanvasLayout.h"
#include "core/Project/LayoutCue.h"
#include "core/Project/SceneBlend.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/Size2.h"

namespace vx::SceneMath {

// The scene where no cue applies: split for a split layout, else the camera's scene when it is
// shown (alone when it fills the canvas), else the screen alone.
SceneLayout baseScene(const CanvasLayout& layout, bool cameraEnabled, bool cameraFillsCanvas);

// The three fields that express a base scene.
struct SceneFields {
  CanvasLayout layout;
  bool cameraEnabled = false;
  bool cameraFillsCanvas = false;
  bool operator==(const SceneFields&) const = default;
};
// A split scene keeps a layout that is already split, else takes the split suggested for the canvas.
SceneFields fields(SceneLayout scene, const CanvasLayout& currentLayout, Size2 canvas);

// The scenes blending at timeline time `t`: each cue blends in from the scene of the cue before it
// (or `base`) over `LayoutCue::transition`. The cues may be in any order. Called for every frame.
SceneBlend blend(std::span<const LayoutCue> cues, SceneLayout base, double t);

// The layout used wherever the canvas is split.
CanvasLayout effectiveSplit(const CanvasLayout& layout, Size2 canvas);

bool usesSplit(const CanvasLayout& layout, std::span<const LayoutCue> cues);

// Whether the camera movie is needed at all: never without one; otherwise when the layout is
// split, the camera is shown, or some cue shows more than the screen.
bool usesCamera(bool hasCameraRecording, const CanvasLayout& layout, bool cameraEnabled,
                std::span<const LayoutCue> cues);

}  // namespace vx::SceneMath
