#pragma once
// The camera bubble's geometry, texts and gestures, and where its panel may go. Global points
// (origin at the primary display's bottom-left, y upward) unless said otherwise.

#include <optional>
#include <string>
#include <vector>

#include "core/Project/CameraSetup.h"
#include "core/Project/CameraShape.h"
#include "core/Project/SceneLayout.h"
#include "core/Util/RectF.h"

namespace vx::CameraBubbleRules {

inline constexpr double kMinimumSide = CameraSetup::minimumSide;
inline constexpr double kMaximumSide = CameraSetup::maximumSide;
inline constexpr double kDefaultSide = CameraSetup::defaultSide;
// A new bubble starts this far in from the usable area's left and bottom edges.
inline constexpr double kStartInset = 32;
// At least this much of the bubble stays on its screen each way.
inline constexpr double kKeptOnScreen = 40;
// Below this side the controls sit 4 points in, else 8.
inline constexpr double kCompactSide = 130;
// The layout menu's sizes.
inline constexpr double kSmallSide = 120, kMediumSide = 180, kLargeSide = 280;
// A screen to store against when no screen is known.
inline constexpr RectF kFallbackScreen{0, 0, 1440, 900};

inline constexpr std::string_view kTooltip = "Drag to move · drag the corner to resize";

double clampSide(double side);
// The stored side at first use: held to the range; unset or not finite gives the default.
double initialSide(std::optional<double> stored);

double width(double side, CameraShape shape);
double cornerRadius(CameraShape shape, double side);
double controlsInset(double side);

std::string shapeGlyph(CameraShape shape);
std::string shapeName(CameraShape shape);
std::string shapeTooltip(CameraShape shape);
// The shape button's next shape: circle, rounded, square, wide, round again (full goes to rounded).
CameraShape nextShape(CameraShape shape);

std::string sceneGlyph(SceneLayout scene);
std::string sceneName(SceneLayout scene);
std::string sceneTooltip(SceneLayout scene);
// The scenes the layout menu offers, in order.
std::vector<SceneLayout> menuScenes();

// The side a resize drag asks for: right or down grows, left or up shrinks, the larger movement wins.
double resizedSide(double startSide, PointF startPointer, PointF pointer);

// The panel's origin after a move, keeping 40 points of the bubble on `screen` each way.
PointF movedOrigin(PointF origin, SizeF delta, SizeF bubble, const std::optional<RectF>& screen);
// The panel's frame at a new side: the top-left corner stays put.
RectF resizedFrame(const RectF& frame, double side, CameraShape shape);
// Where a new bubble starts on the main screen's usable area.
PointF startOrigin(const RectF& visibleFrame);

// The setup stored from the bubble on its screen.
CameraSetup setupOnScreen(const RectF& bubbleFrame, const RectF& screenFrame, CameraShape shape,
                          SceneLayout scene);
// The setup stored without a visible bubble: its size against the main screen (or 1440 × 900),
// the placement stored before (or the bottom left).
CameraSetup setupWithoutBubble(double side, CameraShape shape, SceneLayout scene,
                               const std::optional<RectF>& mainScreen,
                               const std::optional<CameraSetup>& stored);

}  // namespace vx::CameraBubbleRules
