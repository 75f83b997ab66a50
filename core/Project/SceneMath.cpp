#include "core/Project/SceneMath.h"

#include <algorithm>

#include "core/Project/TimedSwitches.h"

namespace vx::SceneMath {

SceneLayout baseScene(const CanvasLayout& layout, bool cameraEnabled, bool cameraFillsCanvas) {
  if (layout.isSplit()) return SceneLayout::split;
  if (cameraEnabled) return cameraFillsCanvas ? SceneLayout::cameraOnly : SceneLayout::overlay;
  return SceneLayout::screenOnly;
}

SceneFields fields(SceneLayout scene, const CanvasLayout& currentLayout, Size2 canvas) {
  switch (scene) {
    case SceneLayout::screenOnly:
      return {CanvasLayout::single(), false, false};
    case SceneLayout::overlay:
      return {CanvasLayout::single(), true, false};
    case SceneLayout::split:
      return {currentLayout.isSplit() ? currentLayout : CanvasLayout::suggestedSplit(canvas), true, false};
    case SceneLayout::cameraOnly:
      return {CanvasLayout::single(), true, true};
  }
  return {};
}

SceneBlend blend(std::span<const LayoutCue> cues, SceneLayout base, double t) {
  const auto inForce = TimedSwitches::at(cues, t, [](const LayoutCue& cue) { return cue.time; });
  if (!inForce.current) return SceneBlend::steady(base);
  const LayoutCue& current = cues[*inForce.current];
  const auto progress = TimedSwitches::blendProgress(current.time, t, LayoutCue::transition);
  if (!progress) return SceneBlend::steady(current.scene);
  const SceneLayout from = inForce.previous ? cues[*inForce.previous].scene : base;
  return SceneBlend(from, current.scene, *progress);
}

CanvasLayout effectiveSplit(const CanvasLayout& layout, Size2 canvas) {
  return layout.isSplit() ? layout : CanvasLayout::suggestedSplit(canvas);
}

bool usesSplit(const CanvasLayout& layout, std::span<const LayoutCue> cues) {
  return layout.isSplit() || std::any_of(cues.begin(), cues.end(), [](const LayoutCue& cue) {
           return cue.scene == SceneLayout::split;
         });
}

bool usesCamera(bool hasCameraRecording, const CanvasLayout& layout, bool cameraEnabled,
                std::span<const LayoutCue> cues) {
  if (!hasCameraRecording) return false;
  if (layout.isSplit() || cameraEnabled) return true;
  return std::any_of(cues.begin(), cues.end(),
                     [](const LayoutCue& cue) { return cue.scene != SceneLayout::screenOnly; });
}

}  // namespace vx::SceneMath
