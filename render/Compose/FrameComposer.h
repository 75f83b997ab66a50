#pragma once
// Turns a project and a time into a FrameState: zoom, scene geometry, camera picture, pointer,
// click highlight, loupe, overlays, caption, covered regions or title card. It draws nothing.
//
// A composer is built once per project version, output size and content fit. Building it does
// everything that depends on the whole recording (pan and follow paths, idle times, speech
// presence, smoothed faces, the bubble's dodge plan, and the sorted lists every frame searches),
// reusing the parts of an earlier composer whose inputs are unchanged. After that it is immutable:
// copies share one body, and any number of threads may ask it for states at once. A state is pure
// arithmetic over binary searches; filling a reused FrameState allocates nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/Metadata/CursorSample.h"
#include "core/Project/CameraPlacement.h"
#include "core/Project/CanvasLayout.h"
#include "core/Project/FaceSample.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/ContentFit.h"
#include "core/Util/CowVector.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"
#include "core/Util/UUID.h"
#include "core/Util/UnitPoint2.h"
#include "render/Compose/FrameState.h"

namespace vx {

struct DemoProject;
struct ZoomEvent;

class FrameComposer {
 public:
  // Where one scene puts the screen picture and the camera picture; the fields fill the FrameState
  // fields of the same names.
  struct SceneGeometry {
    RectF contentRect;
    RectF clipRect;
    FrameInsets frameInsets;
    std::optional<RectF> cameraBubbleRect;
    double cameraCornerRadius = 0;
    double cameraChrome = 0;
    double cameraOpacity = 1;
    bool cameraIsFullPane = false;

    // `a` at 0, `b` at 1; a camera that only one side shows grows from (or shrinks to) 60 % of its
    // size about its centre while it fades.
    static SceneGeometry blend(const SceneGeometry& a, const SceneGeometry& b, double progress);
    bool operator==(const SceneGeometry&) const = default;
  };
  struct Panes {
    RectF camera;
    RectF screen;
    bool operator==(const Panes&) const = default;
  };
  // A point as the loupe shows it, and how much the lens magnifies there.
  struct LensPoint {
    PointF point;
    double scale = 1;
    bool operator==(const LensPoint&) const = default;
  };

  // The share of the lens radius inside which its magnification is constant.
  static constexpr double loupeFlatRadius = 0.78;

  // `canvas` (none: the project's) is made even on each side; `fit` (none: the export's).
  explicit FrameComposer(const DemoProject& project, std::optional<Size2> canvas = std::nullopt,
                         std::optional<ContentFit> fit = std::nullopt, const FrameComposer* reusing = nullptr);

  // --- Frames ---

  // The state at presentation time `at`: a title card, or the timeline's state at `at` less the
  // intro. `dt` is the time between output frames (0 turns zoom velocity and pointer blur off).
  FrameState state(double at, double dt) const;
  // The same into `into`, keeping the capacity of its lists and texts, so that a caller that
  // reuses one state per frame allocates nothing once it has held the items of a frame.
  void state(double at, double dt, FrameState& into) const;
  // The state at timeline time `at`; `withBubble` false leaves the overlay scene's bubble out.
  FrameState timelineState(double at, double dt, bool withBubble) const;
  void timelineState(double at, double dt, bool withBubble, FrameState& into) const;

  // --- What was prepared at set-up ---

  const DemoProject& project() const;
  Size2 canvas() const;
  ContentFit fit() const;
  // Pan path of a split layout's screen pane; empty unless a split is used and the pointer was
  // recorded.
  const CowVector<CursorSample>& panPath() const;
  // Pan path of each pointer-following camera zoom, by zoom id.
  const std::map<UUID, CowVector<CursorSample>>& followPaths() const;
  std::optional<UnitPoint2> panVisible() const;
  const std::map<UUID, double>& followVisible() const;
  // For each pointer sample, the time of the latest move at or before it.
  const std::vector<double>& lastMoveTimes() const;
  // Dodge amount per 0.1 s of timeline time.
  const std::vector<double>& dodge() const;
  // Speech presence per 0.1 s of source time; empty when the camera does not hide in silence.
  const std::vector<double>& speechPresence() const;
  // The camera faces smoothed over 0.8 s.
  const std::vector<FaceSample>& faces() const;

  // The share of the source that a pane filled by it shows on each axis.
  static UnitPoint2 visibleFraction(Size2 source, const RectF& pane);

  // The centre a zoom points at at timeline time `at`: the pointer for following zooms, else its
  // own centre.
  UnitPoint2 zoomCentre(const ZoomEvent& event, double at) const;

  // --- Scene geometry and camera picture ---

  SceneGeometry sceneGeometry(SceneLayout scene, const FrameState& state, bool withBubble) const;
  SceneGeometry singleGeometry(const FrameState& state) const;
  SceneGeometry splitGeometry(const FrameState& state) const;
  static Panes panes(Size2 canvas, const CanvasLayout& layout, double gap);
  static RectF lerpRect(const RectF& a, const RectF& b, double t);
  RectF bubbleRect(const FrameState& state) const;
  RectF placedBubbleRect(CameraPlacement placement) const;
  RectF positionedBubbleRect(UnitPoint2 position) const;
  SizeF bubbleSize() const;
  // 0…1: how much the camera shows for speech at source time `at`.
  double cameraPresence(double atSource) const;
  static std::vector<double> speechPresence(std::span<const float> levels, bool enabled, float threshold);
  NormalizedRect cameraCrop(double atSource) const;

  // --- Bubble dodging ---

  bool dodgeApplies() const;
  std::vector<double> makeDodgePlan() const;
  bool homeIsBlocked(const FrameState& state) const;
  double dodgeAmount(double at) const;
  // Whether a plan made for `a` holds for `b` (same canvas and fit are the caller's test).
  static bool dodgeInputsMatch(const DemoProject& a, const DemoProject& b);

  // --- Pointer, click and loupe ---

  void applyLoupe(FrameState& state, double at) const;
  void applyCursor(FrameState& state, double at, double dt) const;
  std::optional<UnitPoint2> cursorSourcePosition(double at) const;
  double cursorOpacity(double atSource) const;
  static std::vector<double> lastMoveTimes(std::span<const CursorSample> samples);
  std::optional<UnitPoint2> loupeFollowPoint(double at) const;
  LensPoint viaLoupe(PointF point, const FrameState& state) const;
  static LensPoint throughLoupe(PointF point, PointF centre, double radius, double magnification);
  // 1 inside `rect`, fading to 0 over 2 % of its shorter side beyond its edge.
  static double visibility(PointF point, const RectF& rect);

  // --- Canvas and source coordinates (the loupe's lens is not applied) ---

  PointF canvasPoint(UnitPoint2 forSource, const FrameState& state) const;
  UnitPoint2 sourcePoint(PointF forCanvas, const FrameState& state) const;
  RectF canvasRect(const NormalizedRect& forSource, const FrameState& state) const;
  NormalizedRect sourceRect(const RectF& forCanvas, const FrameState& state) const;

  // Equal project, size, fit and prepared parts.
  bool operator==(const FrameComposer& other) const;

  struct Data;

 private:
  // The steps of a timeline frame. The dodge plan runs only those its test reads (zoom, scene,
  // camera, loupe, pointer and its cover by a camera pane) through `blockedAtStep`.
  void placeScreenAndCamera(FrameState& state, double at, double dt, bool withBubble, double source) const;
  // The zoom at `at` (relative to the source crop); the scene's geometry for the state's camera and
  // scene with the camera shrunk for `presence`; that geometry put into the state.
  CameraState cameraAt(double at, double dt) const;
  SceneGeometry presentGeometry(const FrameState& state, bool withBubble, double presence) const;
  void applyGeometry(FrameState& state, const SceneGeometry& g, double source) const;
  // `pointer`: cursorSourcePosition(at) when the caller has it already.
  void placePointer(FrameState& state, double at, double dt, double source,
                    const std::optional<UnitPoint2>* pointer = nullptr) const;
  void applyClick(FrameState& state, double source) const;
  void coverPointer(FrameState& state) const;
  void coverAndCaption(FrameState& state, double at, double source) const;
  // The scene geometry of the plan's step before, for the next step to reuse when its camera,
  // scene and presence are the same.
  struct GeometryMemo {
    bool known = false;
    CameraState camera;
    SceneBlend scene;
    double presence = 1;
    SceneGeometry geometry;
  };
  // Whether the bubble's home is in the way at the plan's step `i`, with what the composer's
  // DodgeSteps and DodgeCameras hold for it.
  bool blockedAtStep(std::size_t i, GeometryMemo& memo) const;
  // The pointer at `at` given its place on the path there: the glide home of a looping pointer.
  std::optional<UnitPoint2> loopedPointer(double at, std::optional<UnitPoint2> onPath) const;
  // Fills the dodge plan at set-up, reusing what `before` (the composer reused, if any) found for
  // inputs that did not change.
  void prepareDodge(Data& d, const Data* before) const;

  std::shared_ptr<const Data> data_;
};

}  // namespace vx
