#pragma once
// Everything needed to draw one output frame: where the screen picture goes and how far it is
// zoomed, the scene and its transition, the camera picture, the pointer, the click highlight, the
// loupe, the overlays, the caption, the covered regions or the title card. A plain value made by
// the frame composer and drawn by the renderer; it holds no reference to the project.
//
// Canvas coordinates are output pixels from the top-left corner, y downwards; source coordinates
// are unit coordinates of the screen recording, from its top-left corner.

#include <optional>
#include <vector>

#include "core/Project/CameraSettings.h"
#include "core/Project/CameraState.h"
#include "core/Project/CaptionCue.h"
#include "core/Project/DeviceFrame.h"
#include "core/Project/LoupeState.h"
#include "core/Project/Overlay.h"
#include "core/Project/PresentationTime.h"
#include "core/Project/SceneBlend.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/RectF.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"
#include "render/Compose/ActiveClick.h"
#include "render/Compose/ActiveRedaction.h"

namespace vx {

// A displacement in canvas pixels, such as the distance the pointer travels while the shutter is
// open.
struct VectorF {
  double dx = 0;
  double dy = 0;
  bool operator==(const VectorF&) const = default;
};

struct FrameState {
  // Timeline time for a frame of the timeline; presentation time for a title-card frame.
  double time = 0;
  Size2 canvas;      // output pixels
  Size2 sourceSize;  // pixels of the screen recording before any source crop
  // The zoom; its centre is relative to the source crop when there is one.
  CameraState camera = CameraState::identity();
  // What the whole (cropped) screen picture fills at scale 1; the zoom magnifies inside it.
  RectF contentRect;
  // The outer edge of the screen picture's frame (device, inset border or split pane); the
  // picture shows only inside it.
  RectF clipRect;
  // Pixels between `clipRect` and `contentRect` on each side; zero in a split pane.
  FrameInsets frameInsets;
  // The camera fills a pane or the canvas rather than floating as a bubble.
  bool cameraIsFullPane = false;
  SceneBlend scene = SceneBlend::steady(SceneLayout::screenOnly);
  double cameraCornerRadius = 0;  // pixels
  double cameraOpacity = 1;
  // Weight of the bubble's border and shadow: 1 for a bubble, 0 for a pane, the whole canvas or
  // a cut-out person.
  double cameraChrome = 1;
  NormalizedRect cameraCrop = CameraSettings::fullCrop();  // the shown part of the camera picture
  std::optional<UnitPoint2> cursorPosition;                // source; none when no pointer is drawn
  std::optional<PointF> cursorCanvasPoint;                 // where it is drawn, through the loupe
  double cursorSizePx = 0;
  double cursorOpacity = 0;
  VectorF cursorBlur;  // motion blur in canvas pixels; zero for none
  std::optional<ActiveClick> activeClick;
  std::optional<PointF> clickCanvasPoint;
  double clickRadiusPx = 0;
  double clickOpacity = 0;
  std::optional<LoupeState> loupe;
  std::optional<PointF> loupeCanvasCenter;
  double loupeRadiusPx = 0;
  // The camera picture (bubble, pane or whole canvas); none when it is not shown.
  std::optional<RectF> cameraBubbleRect;
  std::vector<Overlay> visibleOverlays;      // in project order
  std::vector<ActiveRedaction> redactions;   // regions of the screen picture to cover
  std::optional<CaptionCue> captionCue;
  // The intro or outro card shown instead of the timeline, with its progress 0…1.
  std::optional<PresentationTime::ShownCard> titleCard;

  FrameState() = default;
  // Every other field at the value above.
  FrameState(double time, Size2 canvas, Size2 sourceSize) : time(time), canvas(canvas), sourceSize(sourceSize) {}

  bool operator==(const FrameState&) const = default;
};

}  // namespace vx
