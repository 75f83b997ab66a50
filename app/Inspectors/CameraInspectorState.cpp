#include "app/Inspectors/CameraInspectorState.h"

#include <fmt/format.h>
#include <algorithm>

#include "appmodel/CameraDirection.h"
#include "core/Project/DemoProject.h"

namespace vx::CameraInspectorState {

bool hasCameraTrack(const std::optional<DemoProject>& project) {
  return project && project->cameraAsset.has_value();
}

Sections sections(const std::optional<DemoProject>& project) {
  const bool camera = hasCameraTrack(project);
  return {camera, true, camera, camera, camera, camera};
}

Director director(const std::optional<DemoProject>& project, const std::optional<std::string>& stage,
                  const std::optional<double>& progress, const std::optional<CameraDirection>& last) {
  Director d;
  if (project) {
    d.style = project->cameraDirectorStyle;
    d.description = std::string(summary(d.style));
  }
  d.running = stage.has_value();
  if (d.running) {
    d.stage = *stage;
    d.progress = progress;
  } else if (last) {
    d.resultSummary = last->summary();
    if (!last->notes.empty()) {
      std::string joined;
      for (const auto& note : last->notes) joined += (joined.empty() ? "" : " · ") + note;
      d.resultNotes = joined;
    }
  }
  return d;
}

std::vector<LabeledOption<CameraDirectorStyle>> styleOptions() { return enumOptions<CameraDirectorStyle>(); }

Layout layout(const std::optional<DemoProject>& project) {
  Layout l;
  const bool camera = hasCameraTrack(project);
  l.base = project ? project->baseScene() : SceneLayout::screenOnly;
  l.showsNoCamera = !camera;
  l.showsTiles = camera;
  l.hint = layoutHint(project ? project->layoutCues.size() : 0);
  return l;
}

std::string layoutHint(std::size_t cues) {
  if (cues == 0) return "Applies to the whole video.";
  return fmt::format(
      "Starts in this layout and changes {}× part-way. Pick a layout to use one for the whole video.", cues);
}

}  // namespace vx::CameraInspectorState

namespace vx::LayoutGlyph {

Box box(double w, double h) {
  const double width = std::max(0.0, std::min(16 * h / 9, w - 8));
  const double height = 9 * width / 16;
  return {(w - width) / 2, (h - height) / 2, width, height};
}

std::vector<Shape> shapes(SceneLayout scene, double w, double h) {
  const Box b = box(w, h);
  switch (scene) {
    case SceneLayout::screenOnly:
      return {{b, false, false}};
    case SceneLayout::cameraOnly:
      return {{b, true, false}};
    case SceneLayout::overlay: {
      const double d = 0.42 * b.height;
      return {{b, false, false}, {{b.x + b.width - 2 - d, b.y + b.height - 2 - d, d, d}, true, true}};
    }
    case SceneLayout::split: {
      const double camera = 0.36 * b.width;
      return {{{b.x, b.y, std::max(0.0, b.width - camera - 2), b.height}, false, false},
              {{b.x + b.width - camera, b.y, camera, b.height}, true, false}};
    }
  }
  return {};
}

}  // namespace vx::LayoutGlyph
