#include "app/Recorder/CameraBubbleState.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/Recorder/Coordinates.h"

namespace vx::CameraBubbleRules {

double clampSide(double side) {
  if (std::isnan(side)) return kMinimumSide;
  return std::min(std::max(side, kMinimumSide), kMaximumSide);
}

double initialSide(std::optional<double> stored) {
  if (!stored || !std::isfinite(*stored)) return kDefaultSide;
  return clampSide(*stored);
}

double width(double side, CameraShape shape) { return side * aspect(shape); }

double cornerRadius(CameraShape shape, double side) {
  switch (shape) {
    case CameraShape::circle:
      return side * 0.5;
    case CameraShape::roundedSquare:
      return side * 0.18;
    case CameraShape::square:
    case CameraShape::full:
      return 6;
    case CameraShape::wide:
      return side * 0.12;
  }
  return 6;
}

double controlsInset(double side) { return side < kCompactSide ? 4 : 8; }

std::string shapeGlyph(CameraShape shape) {
  switch (shape) {
    case CameraShape::circle:
      return "circle";
    case CameraShape::roundedSquare:
      return "app";
    case CameraShape::square:
    case CameraShape::full:
      return "square";
    case CameraShape::wide:
      return "rectangle";
  }
  return "circle";
}

std::string shapeName(CameraShape shape) { return std::string(displayName(shape)); }
std::string shapeTooltip(CameraShape shape) { return "Shape: " + shapeName(shape); }

CameraShape nextShape(CameraShape shape) {
  static constexpr std::array order{CameraShape::circle, CameraShape::roundedSquare, CameraShape::square,
                                    CameraShape::wide};
  const auto found = std::ranges::find(order, shape);
  const std::size_t at = found == order.end() ? 0 : static_cast<std::size_t>(found - order.begin());
  return order[(at + 1) % order.size()];
}

std::string sceneGlyph(SceneLayout scene) { return std::string(symbol(scene)); }

std::string sceneName(SceneLayout scene) { return std::string(displayName(scene)); }
std::string sceneTooltip(SceneLayout scene) { return "Layout in the recording: " + sceneName(scene); }

std::vector<SceneLayout> menuScenes() {
  return {SceneLayout::overlay, SceneLayout::split, SceneLayout::cameraOnly};
}

double resizedSide(double startSide, PointF start, PointF pointer) {
  const double dx = pointer.x - start.x;
  const double dy = start.y - pointer.y;
  return startSide + std::max(dx, dy);
}

PointF movedOrigin(PointF origin, SizeF delta, SizeF bubble, const std::optional<RectF>& screen) {
  PointF p{origin.x + delta.width, origin.y + delta.height};
  if (!screen) return p;
  const RectF s = screen->standardized();
  p.x = std::min(std::max(p.x, s.minX() - bubble.width + kKeptOnScreen), s.maxX() - kKeptOnScreen);
  p.y = std::min(std::max(p.y, s.minY() - bubble.height + kKeptOnScreen), s.maxY() - kKeptOnScreen);
  return p;
}

RectF resizedFrame(const RectF& frame, double side, CameraShape shape) {
  const RectF f = frame.standardized();
  return {f.minX(), f.maxY() - side, width(side, shape), side};
}

PointF startOrigin(const RectF& visibleFrame) {
  return {visibleFrame.minX() + kStartInset, visibleFrame.minY() + kStartInset};
}

CameraSetup setupOnScreen(const RectF& bubble, const RectF& screen, CameraShape shape, SceneLayout scene) {
  // CameraSetup reads y downward: both frames flip about the screen's own top.
  const double top = screen.maxY();
  return CameraSetup::from(Coordinates::flipped(bubble, top), Coordinates::flipped(screen, top), shape,
                           scene);
}

CameraSetup setupWithoutBubble(double side, CameraShape shape, SceneLayout scene,
                               const std::optional<RectF>& mainScreen,
                               const std::optional<CameraSetup>& stored) {
  const RectF s = mainScreen.value_or(kFallbackScreen);
  const double size = CameraSetup::sizeRange.clamped(side / std::min(s.width, s.height));
  return CameraSetup(size, shape, stored ? stored->placement : CameraPlacement::bottomLeft, scene);
}

}  // namespace vx::CameraBubbleRules
