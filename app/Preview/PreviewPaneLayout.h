#pragma once
// Where the preview pane puts things on its stage: the canvas fitted inside a margin, the
// toolbar's distance from the trailing edge, and the device pixel ratio reported with the box.

#include "core/Util/RectF.h"
#include "core/Util/Size2.h"

namespace vx::PreviewPaneLayout {

inline constexpr double kMinimumStageHeight = 150;
inline constexpr double kCornerRadius = 8;
inline constexpr double kShadowOpacity = 0.45;
inline constexpr double kShadowBlur = 18;
inline constexpr double kShadowOffsetY = 8;
// The toolbar's trailing edge stands this far right of the canvas, or this close to the stage edge.
inline constexpr double kToolbarBesideCanvas = 44;
inline constexpr double kToolbarMinimumPadding = 6;
// The backing scale reported without a screen.
inline constexpr double kScaleWithoutScreen = 2;

struct Box {
  double width = 0;
  double height = 0;
  bool operator==(const Box&) const = default;
};

// The margin kept around the canvas on a stage of width × height points.
double margin(double width, double height);
// The canvas of `canvas` pixels fitted into the stage; 0 × 0 when it does not fit.
Box fittedCanvas(double width, double height, Size2 canvas);
// Where a picture of `picture` pixels is drawn in a view of width × height points: all of it at
// the picture's own aspect, centred, so that a picture of the previous canvas shape shows
// letterboxed (not squashed) until one of the new shape arrives. Empty for an empty picture.
RectF pictureRect(double width, double height, Size2 picture);
// The toolbar's trailing padding on a stage of `stageWidth` with a box `boxWidth` wide.
double toolbarTrailingPadding(double stageWidth, double boxWidth);
// The canvas size the pane fits: the export size, 1920 × 1080 without a project.
Size2 canvasSize(const Size2* exportSize);

}  // namespace vx::PreviewPaneLayout
