#include "app/Inspectors/CameraEdits.h"

#include <algorithm>
#include <cmath>

#include "app/Inspectors/CameraBubbleState.h"
#include "app/Model/EditorPreview.h"
#include "app/Model/PlayheadTime.h"
#include "appmodel/AppModel.h"
#include "appmodel/FaceTrackingJob.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "core/Project/DemoProject.h"

namespace vx::CameraEdits {

namespace {

CameraSettings cameraEditsNow(const AppModel& model) {
  const auto& project = model.document().project.get();
  return project ? project->camera : CameraSettings{};
}

double playheadTimelineTime(const AppModel& model, const EditorPreview& preview) {
  const auto& project = model.document().project.get();
  return project ? PlayheadTime::timelineTime(*project, preview.time()) : 0;
}

template <class List>
auto findByID(List& list, const UUID& id) {
  return std::find_if(list.begin(), list.end(), [&](const auto& item) { return item.id == id; });
}

}  // namespace

CustomBinding<CameraDirectorStyle> directorStyle(AppModel& model) {
  AppModel* m = &model;
  const auto now = [m] {
    const auto& p = m->document().project.get();
    return p ? p->cameraDirectorStyle : CameraDirectorStyle::launch;
  };
  return {&m->document(),
          "Director Style",
          now,
          {},
          [](DemoProject& p, const CameraDirectorStyle& s) { p.cameraDirectorStyle = s; },
          {}};
}

CustomBinding<SceneLayout> baseLayout(AppModel& model) {
  AppModel* m = &model;
  return {&m->document(),
          "Change Layout",
          [m] {
            const auto& p = m->document().project.get();
            return p ? p->baseScene() : SceneLayout::screenOnly;
          },
          [m](const SceneLayout& scene) {
            const auto& p = m->document().project.get();
            return p && p->baseScene() == scene && p->layoutCues.empty();
          },
          [](DemoProject& p, const SceneLayout& scene) {
            p.setBaseScene(scene);
            p.layoutCues.clear();
          },
          {}};
}

void addCue(AppModel& model, const EditorPreview& preview, SceneLayout scene) {
  if (!model.document().project.get()) return;
  model.addLayoutCue(scene, playheadTimelineTime(model, preview));
}

void retargetCue(AppModel& model, const UUID& id, SceneLayout scene) {
  const auto& project = model.document().project.get();
  if (!project) return;
  const auto found = findByID(project->layoutCues, id);
  if (found == project->layoutCues.end() || found->scene == scene) return;
  CameraShot shot;
  shot.cueID = id;
  model.document().edit("Change Layout Cue",
                        [&](DemoProject& p) { CameraLane::setShotScene(p, shot, scene); });
}

void deleteCue(AppModel& model, const UUID& id) {
  model.document().edit("Delete Layout Cue", [&](DemoProject& p) {
    std::erase_if(p.layoutCues, [&](const LayoutCue& c) { return c.id == id; });
  });
}

CustomBinding<CameraPlacement> placement(AppModel& model) {
  AppModel* m = &model;
  return {&m->document(),
          "Camera Placement",
          [m] { return cameraEditsNow(*m).placement; },
          [m](const CameraPlacement& value) {
            const auto& p = m->document().project.get();
            return p && p->camera.placement == value && !p->camera.position;
          },
          [](DemoProject& p, const CameraPlacement& value) {
            p.camera.placement = value;
            p.camera.position.reset();
          },
          {}};
}

void resetCustomSpot(AppModel& model) {
  model.document().edit("Reset Camera Position", [](DemoProject& p) { p.camera.position.reset(); });
}

CustomBinding<double> timing(AppModel& model) {
  AppModel* m = &model;
  const auto now = [m] {
    const auto& p = m->document().project.get();
    return p ? p->cameraOffset : 0.0;
  };
  return {&m->document(),
          "Camera Timing",
          now,
          CustomTests::within(CameraBubbleState::kTimingTolerance, now),
          [](DemoProject& p, const double& v) { p.cameraOffset = CameraBubbleState::roundedTiming(v); },
          {}};
}

void addMove(AppModel& model, const EditorPreview& preview) {
  const double at = playheadTimelineTime(model, preview);
  model.document().edit("Add Camera Move", [&](DemoProject& p) { p.addCameraMove(at); });
}

void setMovePlacement(AppModel& model, const UUID& id, CameraPlacement placement) {
  model.document().edit("Move Camera", [&](DemoProject& p) { p.setCameraMovePlacement(id, placement); });
}

void deleteMove(AppModel& model, const UUID& id) {
  model.document().edit("Delete Camera Move", [&](DemoProject& p) { p.removeCameraMove(id); });
}

CustomBinding<bool> faceTracking(AppModel& model) {
  AppModel* m = &model;
  return {&m->document(),
          "Face Tracking",
          [m] { return cameraEditsNow(*m).tracksFace; },
          [m](const bool& on) {
            // Turning on is the model's own edit, with its analysis.
            if (on) m->faceTracking().enableFaceTracking();
            return on;
          },
          [](DemoProject& p, const bool&) { p.camera.tracksFace = false; },
          {}};
}

void setLook(AppModel& model, CameraLook look) {
  model.document().edit("Camera Look", [&](DemoProject& p) {
    if (look == CameraLook::lut && !p.camera.lutAsset) return;
    p.camera.look = look;
  });
}

CustomBinding<double> crop(AppModel& model, double CameraCrop::Control::*field) {
  AppModel* m = &model;
  const auto now = [m, field] { return CameraCrop::control(cameraEditsNow(*m).crop).*field; };
  return {&m->document(),
          "Camera Crop",
          now,
          CustomTests::within(CameraCrop::kTolerance, now),
          [field](DemoProject& p, const double& v) {
            CameraCrop::Control c = CameraCrop::control(p.camera.crop);
            c.*field = v;
            p.camera.crop = CameraCrop::crop(c);
          },
          {}};
}

}  // namespace vx::CameraEdits
