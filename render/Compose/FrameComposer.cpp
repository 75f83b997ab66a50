#include "render/Compose/FrameComposer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Director/AutoPan.h"
#include "core/Director/CursorSmoother.h"
#include "core/Privacy/ProjectRedactions.h"
#include "core/Project/FaceTrack.h"
#include "core/Project/LoupeResolver.h"
#include "core/Project/PresentationTime.h"
#include "core/Project/SceneMath.h"
#include "core/Project/ZoomResolver.h"
#include "render/Compose/FrameComposerData.h"

namespace vx {

namespace {

// The pan of a split layout's screen pane and of a pointer-following zoom.
const AutoPan kSplitPan(0.44, 0.85);
const AutoPan kFollowPan(0.34, 0.85);
constexpr float kSpeechThreshold = 0.018F;
constexpr double kFaceSmoothingWindow = 0.8;
// A looping pointer glides home over the last second, or the last quarter of a shorter timeline.
constexpr double kLoopGlide = 1;
constexpr double kLoopGlideShare = 0.25;

template <class T, class TimeOf>
std::vector<T> sortedByTime(const std::vector<T>& items, std::vector<double>& times, TimeOf timeOf) {
  std::vector<T> sorted;
  sorted.reserve(items.size());
  // A switch without a time is never in force.
  for (const T& item : items) {
    if (!std::isnan(timeOf(item))) sorted.push_back(item);
  }
  std::ranges::stable_sort(sorted, [&](const T& a, const T& b) { return timeOf(a) < timeOf(b); });
  times.clear();
  for (const T& item : sorted) times.push_back(timeOf(item));
  return sorted;
}

template <class T, class SpanOf>
IntervalIndex indexOf(std::span<const T> items, SpanOf spanOf) {
  std::vector<IntervalIndex::Span> spans;
  spans.reserve(items.size());
  for (const T& item : items) spans.push_back(spanOf(item));
  return IntervalIndex(spans);
}

// The per-frame lists, sorted once.
void prepareLookups(FrameComposer::Data& d) {
  const DemoProject& p = d.project;
  d.width = static_cast<double>(d.canvas.width);
  d.height = static_cast<double>(d.canvas.height);
  d.introOffset = PresentationTime::introDuration(p);
  d.timelineDuration = p.timeline.duration();
  if (p.sourceCrop && p.effectiveCrop() == *p.sourceCrop) d.crop = *p.sourceCrop;
  d.croppedSource = p.croppedSourceSize();
  d.split = p.effectiveSplit();

  d.clips = indexOf<VideoClip>(p.timeline.clips, [](const VideoClip& c) {
    return IntervalIndex::Span{c.start, c.start + c.duration};
  });
  for (const ZoomEvent& e : p.zoomEvents) {
    if (!std::isnan(e.start) && !std::isnan(e.duration) && e.duration > 0) d.zooms.push_back(e);
  }
  std::ranges::stable_sort(d.zooms, [](const ZoomEvent& a, const ZoomEvent& b) { return a.start < b.start; });
  d.zoomSpans = indexOf<ZoomEvent>(d.zooms, [](const ZoomEvent& e) {
    return IntervalIndex::Span{e.start, e.start + e.duration};
  });
  d.hasLoupes = std::ranges::any_of(p.zoomEvents, [](const ZoomEvent& e) { return e.isLoupe(); });

  d.cues = sortedByTime(p.layoutCues, d.cueTimes, [](const LayoutCue& c) { return c.time; });
  d.moves = sortedByTime(p.cameraMoves, d.moveTimes, [](const CameraMove& m) { return m.time; });

  d.overlays = indexOf<Overlay>(p.overlays, [](const Overlay& o) {
    return IntervalIndex::Span{o.start, o.start + o.duration};
  });
  d.captionCues = indexOf<CaptionCue>(p.captions.cues.get(), [](const CaptionCue& c) {
    return IntervalIndex::Span{c.start, c.start + c.duration};
  });
  d.redactionTracks = indexOf<RedactionTrack>(p.redactions, [](const RedactionTrack& r) {
    return IntervalIndex::Span{r.start, r.end};
  });

  const auto& clicks = p.metadata.clicks.get();
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    // A click without a place has no ring to draw; its sound is the mixer's. One taken from the
    // pictures was never a press to show.
    if (!std::isnan(clicks[i].t) && clicks[i].isPlaced && !clicks[i].isInferred)
      d.clicks.push_back({clicks[i].t, clicks[i].position, i});
  }
  std::ranges::stable_sort(d.clicks, [](const auto& a, const auto& b) { return a.t < b.t; });

  const auto& samples = p.metadata.cursorSamples.get();
  d.loopHome = CursorSmoother::position(samples, d.sourceTime(0));
  d.loopWindow =
      kLoopGlideShare * d.timelineDuration >= kLoopGlide ? kLoopGlide : kLoopGlideShare * d.timelineDuration;
}

}  // namespace

FrameComposer::FrameComposer(const DemoProject& project, std::optional<Size2> canvas,
                             std::optional<ContentFit> fit, const FrameComposer* reusing) {
  auto body = std::make_shared<Data>();
  Data& d = *body;
  d.project = project;
  d.canvas = canvas.value_or(project.canvas).evened();
  d.fit = fit.value_or(project.export_.fit);
  data_ = body;
  prepareLookups(d);

  const CowVector<CursorSample>& samples = d.project.metadata.cursorSamples;
  const Data* before = reusing != nullptr ? reusing->data_.get() : nullptr;  // none once moved from
  const Data* earlier =
      before != nullptr && before->project.metadata.cursorSamples == samples ? before : nullptr;

  d.splitPanes = panes(d.canvas, d.split, d.project.screen.padding);
  if (d.project.usesSplit() && !samples.empty()) {
    const UnitPoint2 visible = visibleFraction(d.croppedSource, d.splitPanes.screen);
    if (earlier != nullptr && earlier->panVisible == visible) {
      d.panPath = earlier->panPath;
    } else {
      d.panPath = kSplitPan.path(samples.get(), visible);
    }
    d.panVisible = visible;
  }

  if (!samples.empty()) {
    // Zooms of one scale follow along one path: it is made once.
    std::map<double, CowVector<CursorSample>> made;
    for (const ZoomEvent& e : d.project.zoomEvents) {
      if (!e.followsCursor || e.isLoupe()) continue;
      const double v = e.scale > 0 ? 1 / e.scale : 1;
      d.followVisible[e.id] = v;
      if (earlier != nullptr) {
        const auto seen = earlier->followVisible.find(e.id);
        const auto path = earlier->followPaths.find(e.id);
        if (seen != earlier->followVisible.end() && seen->second == v && path != earlier->followPaths.end()) {
          d.followPaths[e.id] = path->second;
          continue;
        }
      }
      auto [it, isNew] = made.try_emplace(v);
      if (isNew) it->second = kFollowPan.path(samples.get(), {v, v});
      d.followPaths[e.id] = it->second;
    }
  }
  d.hasFollowPaths = !d.followPaths.empty();
  d.zoomPaths.resize(d.zooms.size());
  for (std::size_t i = 0; i < d.zooms.size(); ++i) {
    const ZoomEvent& e = d.zooms[i];
    if (!e.followsCursor || e.isLoupe()) continue;
    if (const auto path = d.followPaths.find(e.id); path != d.followPaths.end())
      d.zoomPaths[i] = path->second.get();
  }

  d.lastMoveTimes =
      earlier != nullptr ? earlier->lastMoveTimes : CowVector<double>(lastMoveTimes(samples.get()));

  const auto& levels = d.project.metadata.micLevels;
  const bool hides = d.project.camera.hidesWhenSilent;
  if (earlier != nullptr && earlier->project.metadata.micLevels == levels &&
      earlier->project.camera.hidesWhenSilent == hides) {
    d.speechPresence = earlier->speechPresence;
  } else {
    d.speechPresence = speechPresence(levels.get(), hides, kSpeechThreshold);
  }

  if (before != nullptr && before->project.cameraFaces == d.project.cameraFaces) {
    d.faces = before->faces;
  } else {
    d.faces = FaceTrack::smoothed(d.project.cameraFaces.get(), kFaceSmoothingWindow);
  }

  d.bubble = bubbleSize();
  d.home = placedBubbleRect(d.project.camera.placement);
  d.opposite = placedBubbleRect(opposite(d.project.camera.placement));
  d.dodges = dodgeApplies();
  prepareDodge(d, before);
}

// --- Frames ---

namespace {

// Resets `into` to a new state at `time` but keeps the storage of its lists and texts, which the
// steps of the frame then overwrite in place.
void startFrame(FrameState& into, double time, Size2 canvas, Size2 sourceSize) {
  std::vector<Overlay> overlays = std::move(into.visibleOverlays);
  std::vector<ActiveRedaction> redactions = std::move(into.redactions);
  std::optional<CaptionCue> cue = std::move(into.captionCue);
  std::optional<PresentationTime::ShownCard> card = std::move(into.titleCard);
  into = FrameState(time, canvas, sourceSize);
  into.visibleOverlays = std::move(overlays);
  redactions.clear();
  into.redactions = std::move(redactions);
  into.captionCue = std::move(cue);
  into.titleCard = std::move(card);
}

template <class T>
void assignInPlace(std::optional<T>& slot, const T& value) {
  if (slot) {
    *slot = value;
  } else {
    slot = value;
  }
}

}  // namespace

FrameState FrameComposer::state(double at, double dt) const {
  FrameState s;
  state(at, dt, s);
  return s;
}

void FrameComposer::state(double at, double dt, FrameState& into) const {
  const Data& d = *data_;
  if (const auto shown = PresentationTime::cardAt(d.project, at)) {
    startFrame(into, at, d.canvas, d.project.sourceSize);
    into.visibleOverlays.clear();
    into.captionCue.reset();
    if (into.titleCard) {
      into.titleCard->card = *shown->card;
      into.titleCard->progress = shown->progress;
    } else {
      into.titleCard = PresentationTime::ShownCard{*shown->card, shown->progress};
    }
    return;
  }
  timelineState(at - d.introOffset, dt, true, into);
}

FrameState FrameComposer::timelineState(double at, double dt, bool withBubble) const {
  FrameState s;
  timelineState(at, dt, withBubble, s);
  return s;
}

void FrameComposer::timelineState(double at, double dt, bool withBubble, FrameState& into) const {
  const Data& d = *data_;
  startFrame(into, at, d.canvas, d.project.sourceSize);
  into.titleCard.reset();
  const double source = d.sourceTime(at);
  placeScreenAndCamera(into, at, dt, withBubble, source);
  applyLoupe(into, at);
  applyCursor(into, at, dt);
  coverAndCaption(into, at, source);
}

void FrameComposer::placeScreenAndCamera(FrameState& state, double at, double dt, bool withBubble,
                                         double source) const {
  const Data& d = *data_;
  state.camera = cameraAt(at, dt);
  state.scene = SceneMath::blend(Data::switchesUpTo(d.cues, d.cueTimes, at), d.project.baseScene(), at);
  applyGeometry(state, presentGeometry(state, withBubble, cameraPresence(source)), source);
}

CameraState FrameComposer::cameraAt(double at, double dt) const {
  const Data& d = *data_;
  const double earliest = dt > 0 ? std::max(at - dt, 0.0) : at;
  const IntervalIndex::Range near = d.zoomSpans.candidates(std::min(earliest, at), at);
  const std::span<const ZoomEvent> zooms = std::span(d.zooms).subspan(near.first, near.last - near.first);
  CameraState camera =
      d.hasFollowPaths ? ZoomResolver::resolveWithVelocity(
                             zooms, at, dt, [&](const ZoomEvent& e, double t) { return zoomCentre(e, t); })
                       : ZoomResolver::resolveWithVelocity(zooms, at, dt);
  if (d.project.sourceCrop) {
    UnitPoint2& c = camera.center;
    if (d.crop) c = {(c.x - d.crop->x) / d.crop->width, (c.y - d.crop->y) / d.crop->height};
    const double z = camera.scale;
    if (z > 1) {
      c = {std::clamp(c.x, 0.5 / z, 1 - 0.5 / z), std::clamp(c.y, 0.5 / z, 1 - 0.5 / z)};
    } else {
      c = UnitPoint2::center();
    }
  }
  return camera;
}

FrameComposer::SceneGeometry FrameComposer::presentGeometry(const FrameState& state, bool withBubble,
                                                            double presence) const {
  SceneGeometry g =
      state.scene.from == state.scene.to || state.scene.progress >= 1
          ? sceneGeometry(state.scene.to, state, withBubble)
          : SceneGeometry::blend(sceneGeometry(state.scene.from, state, withBubble),
                                 sceneGeometry(state.scene.to, state, withBubble), state.scene.progress);
  // A silent speaker's camera shrinks and fades out.
  if (presence < 1 && g.cameraBubbleRect) {
    g = SceneGeometry::blend(sceneGeometry(SceneLayout::screenOnly, state, withBubble), g, presence);
  }
  return g;
}

void FrameComposer::applyGeometry(FrameState& state, const SceneGeometry& g, double source) const {
  const DemoProject& p = data_->project;
  state.contentRect = g.contentRect;
  state.clipRect = g.clipRect;
  state.frameInsets = g.frameInsets;
  state.cameraCornerRadius = g.cameraCornerRadius;
  state.cameraChrome = g.cameraChrome;
  state.cameraOpacity = g.cameraOpacity;
  state.cameraIsFullPane = g.cameraIsFullPane;
  if (g.cameraOpacity > 0.001) state.cameraBubbleRect = g.cameraBubbleRect;

  // A bubble fades in as the camera recording starts; a pane shows from the start.
  if (p.cameraOffset > 0 && !state.cameraIsFullPane && state.cameraChrome > 0.5 && state.cameraBubbleRect) {
    const double u = std::clamp((source - p.cameraOffset) / 0.3, 0.0, 1.0);
    state.cameraOpacity *= u * u * (3 - 2 * u);
    if (state.cameraOpacity < 0.001) state.cameraBubbleRect.reset();
  }
  if (state.cameraBubbleRect) state.cameraCrop = cameraCrop(source);
}

void FrameComposer::coverAndCaption(FrameState& state, double at, double source) const {
  const Data& d = *data_;
  const DemoProject& p = d.project;

  std::size_t shown = 0;
  d.overlays.forEachHolding(
      d.overlays.candidates(at),
      [&](std::size_t i) {
        const Overlay& o = p.overlays[i];
        return o.duration >= 0 && o.start <= at && at < o.start + o.duration;
      },
      [&](std::size_t i) {
        // Assigning over an earlier frame's overlay keeps its texts' storage.
        if (shown < state.visibleOverlays.size()) {
          state.visibleOverlays[shown] = p.overlays[i];
        } else {
          state.visibleOverlays.push_back(p.overlays[i]);
        }
        ++shown;
      });
  state.visibleOverlays.resize(shown);

  if (!p.redactions.empty()) {
    // The project's active covers at the source time, in list order, found among the tracks around
    // it rather than by walking every track. Each is drawn as its own rectangle.
    const VideoClip* clip = d.clipAt(at);
    const auto asset = clip != nullptr ? std::optional<std::string_view>(clip->asset) : std::nullopt;
    const auto applies = [&](std::size_t i) {
      return ProjectRedactions::coverAt(p.redactions[i], source, asset).has_value();
    };
    d.redactionTracks.forEachHolding(d.redactionTracks.candidates(source), applies, [&](std::size_t i) {
      const RedactionTrack& track = p.redactions[i];
      state.redactions.push_back(
          ActiveRedaction{*ProjectRedactions::coverAt(track, source, asset), track.style});
    });
  }

  const CaptionCue* cue = nullptr;
  if (p.captions.isEnabled) {
    const auto& cues = p.captions.cues.get();
    const std::size_t i = d.captionCues.firstHolding(d.captionCues.candidates(at), [&](std::size_t k) {
      return cues[k].start <= at && at < cues[k].start + cues[k].duration;
    });
    if (i != IntervalIndex::none) cue = &cues[i];
  }
  if (cue != nullptr) {
    assignInPlace(state.captionCue, *cue);
  } else {
    state.captionCue.reset();
  }
}

UnitPoint2 FrameComposer::zoomCentre(const ZoomEvent& event, double at) const {
  const Data& d = *data_;
  if (event.isLoupe()) {
    if (event.followsCursor) {
      if (const auto p = loupeFollowPoint(at)) return *p;
    }
    return event.center;
  }
  if (!event.followsCursor) return event.center;
  // The resolvers hand back the composer's own sorted zooms, whose paths are found by position.
  std::span<const CursorSample> path;
  const ZoomEvent* first = d.zooms.data();
  if (!d.zooms.empty() && std::less_equal<>()(first, &event) &&
      std::less<>()(&event, first + d.zooms.size())) {
    path = d.zoomPaths[static_cast<std::size_t>(&event - first)];
  } else if (const auto found = d.followPaths.find(event.id); found != d.followPaths.end()) {
    path = found->second.get();
  }
  if (path.empty()) return event.center;
  return CursorSmoother::position(path, d.sourceTime(at)).value_or(UnitPoint2::center());
}

UnitPoint2 FrameComposer::visibleFraction(Size2 source, const RectF& pane) {
  const auto sw = static_cast<double>(source.width);
  const auto sh = static_cast<double>(source.height);
  if (!(sw > 0 && sh > 0 && pane.width > 0 && pane.height > 0)) return {1, 1};
  const double s = std::max(pane.width / sw, pane.height / sh);
  return {std::min(1.0, pane.width / (s * sw)), std::min(1.0, pane.height / (s * sh))};
}

// --- Accessors ---

const DemoProject& FrameComposer::project() const { return data_->project; }
Size2 FrameComposer::canvas() const { return data_->canvas; }
ContentFit FrameComposer::fit() const { return data_->fit; }
const CowVector<CursorSample>& FrameComposer::panPath() const { return data_->panPath; }
const std::map<UUID, CowVector<CursorSample>>& FrameComposer::followPaths() const {
  return data_->followPaths;
}
std::optional<UnitPoint2> FrameComposer::panVisible() const { return data_->panVisible; }
const std::map<UUID, double>& FrameComposer::followVisible() const { return data_->followVisible; }
const std::vector<double>& FrameComposer::lastMoveTimes() const { return data_->lastMoveTimes.get(); }
const std::vector<double>& FrameComposer::dodge() const { return data_->dodge.get(); }
const std::vector<double>& FrameComposer::speechPresence() const { return data_->speechPresence.get(); }
const std::vector<FaceSample>& FrameComposer::faces() const { return data_->faces.get(); }

bool FrameComposer::operator==(const FrameComposer& other) const {
  if (data_ == other.data_) return true;
  const Data& a = *data_;
  const Data& b = *other.data_;
  return a.project == b.project && a.canvas == b.canvas && a.fit == b.fit && a.panPath == b.panPath &&
         a.followPaths == b.followPaths && a.panVisible == b.panVisible &&
         a.followVisible == b.followVisible && a.lastMoveTimes == b.lastMoveTimes && a.dodge == b.dodge &&
         a.speechPresence == b.speechPresence && a.faces == b.faces;
}

}  // namespace vx
