#pragma once
// What a gesture, a click, a menu item or a header button of the timeline asks for, as a value:
// the lane model and the pointer state make these, and TimelineActions::perform carries each one
// out on the application model, as one edit at most.

#include <optional>
#include <variant>

#include "app/Timeline/TimelineDrags.h"
#include "appmodel/EditorSelection.h"
#include "core/Director/CameraDirector/CameraShot.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/SceneLayout.h"
#include "core/Project/ZoomKind.h"
#include "core/Util/TimeRange.h"
#include "core/Util/UUID.h"

namespace vx {

namespace TimelineActionKinds {

struct SplitClip {};  // at the playhead
struct AddZoom {
  ZoomKind kind = ZoomKind::manual;
};
struct AutoZoom {};
struct Select {
  EditorSelection selection;
  std::optional<double> seekTimeline;  // timeline time to show afterwards
  bool operator==(const Select&) const = default;
};
struct SeekTimeline {
  double time = 0;
};
// Selects a privacy region and shows it, unless the playhead already lies in it.
struct SelectRegion {
  UUID id;
  double start = 0;
  double duration = 0;
};
struct MuteClip {
  UUID id;
  bool muted = true;
};
struct SetClipSpeed {
  UUID id;
  double speed = 1;
};
struct DeleteClip {
  UUID id;
  TimeRange range;
};
struct TrimClip {
  TrimDrag drag;
};
struct SetShotScene {
  CameraShot shot;
  SceneLayout scene = SceneLayout::screenOnly;
};
// A row of the shot picker: nothing for the current scene of a hand-made shot.
struct PickShotScene {
  CameraShot shot;
  SceneLayout scene = SceneLayout::screenOnly;
};
struct SplitShot {};  // at the playhead
struct RemoveCut {
  UUID cueID;
};
struct MoveCut {
  CutDrag drag;
};
struct DirectCamera {};
struct ClearDirectorShots {};
struct PinCamera {};  // at the playhead
struct RetimeMove {
  CutDrag drag;
};
struct SetMovePlacement {
  UUID id;
  CameraPlacement placement = CameraPlacement::bottomRight;
};
struct RemoveMove {
  UUID id;
};
struct DeleteZoom {
  UUID id;
};
struct MoveZoom {
  UUID id;
  double start = 0;
};
struct ResizeZoom {
  TrimBlock span;
};
// Text overlays become hand-made when moved or resized; privacy regions keep their mark.
struct DeleteOverlay {
  UUID id;
};
struct DeleteRegion {
  UUID id;
};
struct MoveOverlay {
  UUID id;
  double start = 0;
  bool makesHandMade = true;
};
struct ResizeOverlay {
  TrimBlock span;
  bool makesHandMade = true;
};
struct MoveCaption {
  UUID id;
  double start = 0;
};
struct ResizeCaption {
  TrimBlock span;
};
struct MoveAudio {
  UUID track;
  UUID clip;
  double start = 0;
};
struct TrimAudio {
  UUID track;
  TrimBlock span;
};

}  // namespace TimelineActionKinds

using TimelineAction =
    std::variant<TimelineActionKinds::SplitClip, TimelineActionKinds::AddZoom, TimelineActionKinds::AutoZoom,
                 TimelineActionKinds::Select, TimelineActionKinds::SeekTimeline,
                 TimelineActionKinds::SelectRegion, TimelineActionKinds::MuteClip,
                 TimelineActionKinds::SetClipSpeed, TimelineActionKinds::DeleteClip,
                 TimelineActionKinds::TrimClip, TimelineActionKinds::SetShotScene,
                 TimelineActionKinds::PickShotScene, TimelineActionKinds::SplitShot,
                 TimelineActionKinds::RemoveCut, TimelineActionKinds::MoveCut, TimelineActionKinds::DirectCamera,
                 TimelineActionKinds::ClearDirectorShots, TimelineActionKinds::PinCamera,
                 TimelineActionKinds::RetimeMove, TimelineActionKinds::SetMovePlacement,
                 TimelineActionKinds::RemoveMove, TimelineActionKinds::DeleteZoom, TimelineActionKinds::MoveZoom,
                 TimelineActionKinds::ResizeZoom, TimelineActionKinds::DeleteOverlay,
                 TimelineActionKinds::DeleteRegion, TimelineActionKinds::MoveOverlay,
                 TimelineActionKinds::ResizeOverlay, TimelineActionKinds::MoveCaption,
                 TimelineActionKinds::ResizeCaption, TimelineActionKinds::MoveAudio,
                 TimelineActionKinds::TrimAudio>;

// What the preview must do after an action: a seek (presentation time). The preview follows the
// document's changes itself.
struct PreviewRequest {
  std::optional<double> seek;
  bool operator==(const PreviewRequest&) const = default;
};

}  // namespace vx
