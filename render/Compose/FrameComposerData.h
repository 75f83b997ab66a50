#pragma once
// The body of a FrameComposer, shared by its copies and never changed once built: the fields the
// composer exposes, and the lists every frame searches, sorted once. Only the composer's own
// source files include it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/Project/CameraMove.h"
#include "core/Project/DemoProject.h"
#include "core/Project/LayoutCue.h"
#include "core/Project/ZoomEvent.h"
#include "render/Compose/FrameComposer.h"
#include "render/Compose/IntervalIndex.h"

namespace vx {

struct FrameComposer::Data {
  // --- The composer's fields (the long lists shared with later composers that reuse them) ---
  DemoProject project;
  Size2 canvas;
  ContentFit fit = ContentFit::fit;
  CowVector<CursorSample> panPath;
  std::map<UUID, CowVector<CursorSample>> followPaths;
  std::optional<UnitPoint2> panVisible;
  std::map<UUID, double> followVisible;
  CowVector<double> lastMoveTimes;
  CowVector<double> dodge;
  CowVector<double> speechPresence;
  CowVector<FaceSample> faces;

  // --- Prepared for every frame ---
  double width = 0;   // the even canvas
  double height = 0;
  double introOffset = 0;
  double timelineDuration = 0;
  std::optional<NormalizedRect> crop;  // the source crop, when it counts
  Size2 croppedSource;
  CanvasLayout split;  // the layout a split scene uses
  Panes splitPanes;

  IntervalIndex clips;
  // Zooms that can ever count, stably sorted by start, so that the ones around a time are one
  // stretch of the list; each one's follow path (empty when it has none).
  std::vector<ZoomEvent> zooms;
  IntervalIndex zoomSpans;
  std::vector<std::span<const CursorSample>> zoomPaths;
  bool hasFollowPaths = false;
  bool hasLoupes = false;

  std::vector<LayoutCue> cues;  // stably sorted by time
  std::vector<double> cueTimes;
  std::vector<CameraMove> moves;  // stably sorted by time
  std::vector<double> moveTimes;

  IntervalIndex overlays;
  IntervalIndex captionCues;
  IntervalIndex redactionTracks;

  struct Click {
    double t = 0;
    UnitPoint2 position;
    std::size_t index = 0;  // in the recording's list
  };
  std::vector<Click> clicks;  // stably sorted by time

  // The pointer where the timeline starts: where a looping pointer glides back to.
  std::optional<UnitPoint2> loopHome;
  double loopWindow = 0;

  SizeF bubble;
  RectF home;      // the bubble at its placement
  RectF opposite;  // and at the opposite placement
  bool dodges = false;

  // What the dodge plan reads at each of its steps that neither the canvas nor the screen's look
  // changes, found once for the inputs each keeps and shared by later composers with the same ones:
  // the source time, the scene and the camera's presence for speech; the pointer in the source.
  struct DodgeSteps {
    Timeline timeline;
    std::vector<LayoutCue> layoutCues;
    CanvasLayout layout;
    CameraSettings camera;
    CowVector<float> micLevels;
    std::vector<double> sourceTimes;
    std::vector<SceneBlend> scenes;
    std::vector<double> presence;
  };
  struct DodgePointer {
    Timeline timeline;
    CowVector<CursorSample> samples;
    bool loops = false;
    std::vector<std::optional<UnitPoint2>> pointer;  // cursorSourcePosition at the step
  };
  // The zoom at each step, kept for the same zooms, timeline, source crop and (when a zoom follows
  // the pointer) pointer path; an edit of some zooms finds it again only where they count.
  struct DodgeCameras {
    std::vector<ZoomEvent> zooms;
    CowVector<CursorSample> samples;
    Timeline timeline;
    std::optional<NormalizedRect> sourceCrop;
    std::vector<CameraState> cameras;
  };
  std::shared_ptr<const DodgeSteps> dodgeSteps;
  std::shared_ptr<const DodgePointer> dodgePointer;
  std::shared_ptr<const DodgeCameras> dodgeCameras;
  // Whether the bubble's home is in the way at each step of the plan: a later composer at the same
  // canvas whose edit moved only some zooms tests again only the steps those zooms cover.
  std::shared_ptr<const std::vector<std::uint8_t>> dodgeBlocked;

  // The clip playing at timeline time `at`, as `Timeline::clip` finds it.
  const VideoClip* clipAt(double at) const {
    const std::size_t i = clips.firstHolding(clips.candidates(at), [&](std::size_t k) {
      const VideoClip& c = project.timeline.clips[k];
      return c.duration >= 0 && c.start <= at && at < c.start + c.duration;
    });
    if (i != IntervalIndex::none) return &project.timeline.clips[i];
    if (!project.timeline.clips.empty() && at >= timelineDuration) return &project.timeline.clips.back();
    return nullptr;
  }
  // The source time shown at `at`, held at the clip's end past it; `at` itself where no clip plays.
  double sourceTime(double at) const {
    const VideoClip* c = clipAt(at);
    if (c == nullptr) return at;
    return c->sourceTime(std::min(at, c->start + (c->duration > 0 ? c->duration : 0)));
  }
  // The timed switches in force at `at` and the one before: the last two of those at or before it.
  template <class T>
  static std::span<const T> switchesUpTo(const std::vector<T>& sorted, const std::vector<double>& times,
                                         double at) {
    const auto inForce = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), at) - times.begin());
    const std::size_t first = inForce > 2 ? inForce - 2 : 0;
    return std::span<const T>(sorted).subspan(first, inForce - first);
  }
};

}  // namespace vx
