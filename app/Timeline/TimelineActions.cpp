#include "app/Timeline/TimelineActions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>

#include "app/Model/PlayheadTime.h"
#include "appmodel/AppModel.h"
#include "appmodel/CameraDirectorJob.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/CameraDirector/CameraDirector.h"
#include "core/Director/CameraDirector/CameraLane.h"
#include "core/Project/ClipMuting.h"
#include "core/Project/ClipTrimming.h"
#include "core/Project/ItemEdits.h"
#include "core/Project/ItemResizing.h"
#include "core/Project/RippleEditing.h"

namespace vx::TimelineActions {

namespace {

namespace A = TimelineActionKinds;

// The shortest clip a trim may leave.
constexpr double kShortestTrimmedClip = 0.1;

template <class T>
T* firstWithID(std::vector<T>& items, const UUID& id) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.id == id; });
  return found == items.end() ? nullptr : &*found;
}

struct Performer {
  AppModel& model;
  double playhead;

  const DemoProject* project() const {
    return model.document().project->has_value() ? &**model.document().project : nullptr;
  }
  double timelineAtPlayhead() const { return project() ? PlayheadTime::timelineTime(*project(), playhead) : 0; }
  std::optional<double> shown(double timelineTime) const {
    if (!project()) return timelineTime;
    return PlayheadTime::playhead(*project(), timelineTime);
  }

  PreviewRequest operator()(const A::SplitClip&) const {
    if (!project()) return {};
    const double at = timelineAtPlayhead();
    model.document().edit("Split", [&](DemoProject& p) { p.timeline.split(at); });
    return {};
  }
  PreviewRequest operator()(const A::AddZoom& a) const {
    model.addZoom(a.kind, timelineAtPlayhead());
    return {};
  }
  PreviewRequest operator()(const A::AutoZoom&) const {
    model.runAutoZoom();
    return {};
  }
  PreviewRequest operator()(const A::Select& a) const {
    model.document().selection.set(a.selection);
    if (!a.seekTimeline) return {};
    return {shown(*a.seekTimeline)};
  }
  PreviewRequest operator()(const A::SeekTimeline& a) const { return {shown(a.time)}; }
  PreviewRequest operator()(const A::SelectRegion& a) const {
    model.document().selection.set(EditorSelection::overlay(a.id));
    // Compared and sought in timeline time, as the region lies on the timeline.
    const double now = project() ? timelineAtPlayhead() : playhead;
    if (now >= a.start && now < a.start + std::max(a.duration, 0.0)) return {};
    return {shown(a.start + std::min(a.duration * 0.5, 0.1))};
  }
  PreviewRequest operator()(const A::MuteClip& a) const {
    model.document().edit("Mute Clip", [&](DemoProject& p) { ClipMuting::setMuted(p, a.muted, a.id); });
    return {};
  }
  PreviewRequest operator()(const A::SetClipSpeed& a) const {
    model.document().edit("Clip Speed", [&](DemoProject& p) { RippleEditing::setSpeed(p, a.speed, a.id); });
    return {};
  }
  PreviewRequest operator()(const A::DeleteClip& a) const {
    model.document().edit("Delete Clip", [&](DemoProject& p) {
      RippleEditing::removeTimeRange(p, TimeRange{a.range.start, std::max(a.range.duration, 0.0)});
    });
    if (*model.document().selection == EditorSelection::clip(a.id))
      model.document().selection.set(EditorSelection::none());
    return {};
  }
  PreviewRequest operator()(const A::TrimClip& a) const {
    model.document().edit("Trim Clip", [&](DemoProject& p) {
      ClipTrimming::trimClip(p, a.drag.clipID, a.drag.edge, a.drag.boundary, kShortestTrimmedClip);
    });
    return {};
  }
  PreviewRequest operator()(const A::SetShotScene& a) const {
    model.document().edit("Shot Layout",
                          [&](DemoProject& p) { CameraLane::setShotScene(p, a.shot, a.scene); });
    return {};
  }
  PreviewRequest operator()(const A::PickShotScene& a) const {
    if (a.scene == a.shot.scene && !a.shot.isAutomatic) return {};
    return (*this)(A::SetShotScene{a.shot, a.scene});
  }
  PreviewRequest operator()(const A::SplitShot&) const {
    const double at = timelineAtPlayhead();
    model.document().edit("Split Shot", [&](DemoProject& p) { CameraLane::splitShot(p, at); });
    return {};
  }
  PreviewRequest operator()(const A::RemoveCut& a) const {
    model.document().edit("Remove Cut", [&](DemoProject& p) { CameraLane::removeCue(p, a.cueID); });
    return {};
  }
  PreviewRequest operator()(const A::MoveCut& a) const {
    model.document().edit("Move Cut",
                          [&](DemoProject& p) { CameraLane::moveCue(p, a.drag.id, a.drag.time); });
    return {};
  }
  PreviewRequest operator()(const A::DirectCamera&) const {
    model.cameraDirector().directCamera();
    return {};
  }
  PreviewRequest operator()(const A::ClearDirectorShots&) const {
    model.document().edit("Clear Director Shots", [](DemoProject& p) { clearDirectorShots(p); });
    return {};
  }
  PreviewRequest operator()(const A::PinCamera&) const {
    if (!project()) return {};
    const double at = timelineAtPlayhead();
    model.document().edit("Pin Camera", [&](DemoProject& p) { p.addCameraMove(at); });
    return {};
  }
  PreviewRequest operator()(const A::RetimeMove& a) const {
    model.document().edit("Move Camera Move",
                          [&](DemoProject& p) { p.retimeCameraMove(a.drag.id, a.drag.time); });
    return {};
  }
  PreviewRequest operator()(const A::SetMovePlacement& a) const {
    model.document().edit("Camera Placement",
                          [&](DemoProject& p) { p.setCameraMovePlacement(a.id, a.placement); });
    return {};
  }
  PreviewRequest operator()(const A::RemoveMove& a) const {
    model.document().edit("Remove Camera Move", [&](DemoProject& p) { p.removeCameraMove(a.id); });
    return {};
  }
  PreviewRequest operator()(const A::DeleteZoom& a) const {
    model.document().edit("Delete Zoom", [&](DemoProject& p) {
      std::erase_if(p.zoomEvents, [&](const ZoomEvent& z) { return z.id == a.id; });
    });
    if (*model.document().selection == EditorSelection::zoom(a.id))
      model.document().selection.set(EditorSelection::none());
    return {};
  }
  PreviewRequest operator()(const A::MoveZoom& a) const {
    model.document().edit("Move Zoom", [&](DemoProject& p) { ItemEdits::moveZoom(p, a.id, a.start); });
    return {};
  }
  PreviewRequest operator()(const A::ResizeZoom& a) const {
    model.document().edit("Resize Zoom", [&](DemoProject& p) {
      ItemEdits::resizeZoom(p, a.span.id, a.span.start, a.span.duration);
    });
    return {};
  }
  PreviewRequest operator()(const A::DeleteOverlay& a) const {
    model.document().edit("Delete Overlay", [&](DemoProject& p) {
      std::erase_if(p.overlays, [&](const Overlay& o) { return o.id == a.id; });
    });
    return {};
  }
  PreviewRequest operator()(const A::DeleteRegion& a) const {
    model.deleteSelection(a.id);
    return {};
  }
  static ItemEdits::Ownership ownership(bool makesHandMade) {
    return makesHandMade ? ItemEdits::Ownership::takeOver : ItemEdits::Ownership::keep;
  }
  PreviewRequest operator()(const A::MoveOverlay& a) const {
    model.document().edit("Move Overlay", [&](DemoProject& p) {
      ItemEdits::moveOverlay(p, a.id, a.start, ownership(a.makesHandMade));
    });
    return {};
  }
  PreviewRequest operator()(const A::ResizeOverlay& a) const {
    model.document().edit("Resize Overlay", [&](DemoProject& p) {
      ItemEdits::resizeOverlay(p, a.span.id, a.span.start, a.span.duration, ownership(a.makesHandMade));
    });
    return {};
  }
  PreviewRequest operator()(const A::MoveCaption& a) const {
    model.document().edit("Move Caption", [&](DemoProject& p) { ItemEdits::moveCaption(p, a.id, a.start); });
    return {};
  }
  PreviewRequest operator()(const A::ResizeCaption& a) const {
    model.document().edit("Resize Caption", [&](DemoProject& p) {
      ItemEdits::resizeCaption(p, a.span.id, a.span.start, a.span.duration);
    });
    return {};
  }
  // The clip `clip` of the track `track` in the open project, when both exist.
  std::optional<AudioClip> audioClip(const UUID& track, const UUID& clip) const {
    if (!project()) return std::nullopt;
    for (const AudioTrack& t : project()->audioTracks) {
      if (t.id != track) continue;
      for (const AudioClip& c : t.clips) {
        if (c.id == clip) return c;
      }
    }
    return std::nullopt;
  }
  // Only a clip of that track is edited.
  PreviewRequest audioEdit(std::string_view label, const UUID& track, const UUID& clip,
                           const std::function<void(DemoProject&)>& body) const {
    if (!audioClip(track, clip)) return {};
    model.document().edit(label, body);
    return {};
  }
  PreviewRequest operator()(const A::MoveAudio& a) const {
    return audioEdit("Move Audio Clip", a.track, a.clip, [&](DemoProject& p) {
      AudioTrack* track = firstWithID(p.audioTracks, a.track);
      if (!track) return;
      if (AudioClip* clip = firstWithID(track->clips, a.clip)) clip->start = a.start;
    });
  }
  PreviewRequest operator()(const A::TrimAudio& a) const {
    return audioEdit("Trim Audio Clip", a.track, a.span.id, [&](DemoProject& p) {
      ItemResizing::trimAudioClip(p, a.span.id, a.track, a.span.start, a.span.duration);
    });
  }
};

}  // namespace

PreviewRequest perform(AppModel& model, const TimelineAction& action, double playhead) {
  return std::visit(Performer{model, playhead}, action);
}

}  // namespace vx::TimelineActions
