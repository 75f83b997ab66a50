#include "core/Project/CameraSetup.h"

#include <algorithm>

#include "core/Metadata/Hashing.h"
#include "core/Project/SceneMath.h"

namespace vx {

namespace {

constexpr double kFirstThird = 1.0 / 3.0;
constexpr double kSecondThird = 2.0 / 3.0;

// 0, 1 or 2: below the first third, between (thresholds included), above the second.
int third(double v) { return v < kFirstThird ? 0 : v > kSecondThird ? 2 : 1; }

}  // namespace

CameraSetup::CameraSetup(double size, CameraShape shape, CameraPlacement placement, SceneLayout scene)
    : size(sizeRange.clamped(size)), shape(shape), placement(placement), scene(scene) {}

CameraSetup CameraSetup::from(const RectF& bubble, const RectF& screen, CameraShape shape,
                              SceneLayout scene) {
  const double x = (bubble.midX() - screen.minX()) / std::max(screen.width, 1.0);
  const double yFromTop = (bubble.midY() - screen.minY()) / std::max(screen.height, 1.0);
  const double side =
      std::min(bubble.width, bubble.height) / std::max(std::min(screen.width, screen.height), 1.0);
  return CameraSetup(side, shape, nearestPlacement(x, yFromTop), scene);
}

CameraPlacement CameraSetup::nearestPlacement(double x, double yFromTop) {
  using P = CameraPlacement;
  const int column = third(x);
  switch (third(yFromTop)) {
    case 0:
      return column == 0 ? P::topLeft : column == 2 ? P::topRight : P::top;
    case 2:
      return column == 0 ? P::bottomLeft : column == 2 ? P::bottomRight : P::bottom;
    default:
      if (column == 0) return P::left;
      if (column == 2) return P::right;
      return x < 0.5 ? P::bottomLeft : P::bottomRight;
  }
}

void CameraSetup::apply(CanvasLayout& layout, CameraSettings& camera, Size2 canvas,
                        bool hasCameraRecording) const {
  if (!hasCameraRecording) return;
  const SceneMath::SceneFields base = SceneMath::fields(scene, layout, canvas);
  layout = base.layout;
  camera.isEnabled = base.cameraEnabled;
  camera.fillsCanvas = base.cameraFillsCanvas;
  camera.size = size;
  camera.shape = shape;
  camera.placement = placement;
  camera.position.reset();
}

CameraSetup CameraSetup::decode(const JSONReader& r) {
  CameraSetup setup;
  setup.size = r.required<double>("size");
  setup.shape = r.required<CameraShape>("shape");
  setup.placement = r.required<CameraPlacement>("placement");
  setup.scene = r.required<SceneLayout>("scene");
  return setup;
}

void CameraSetup::encode(JSONWriter& w) const {
  w.set("size", size);
  w.set("shape", shape);
  w.set("placement", placement);
  w.set("scene", scene);
}

}  // namespace vx

std::size_t std::hash<vx::CameraSetup>::operator()(const vx::CameraSetup& setup) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = ofDouble(setup.size);
  combine(seed, ofText(vx::rawValue(setup.shape)));
  combine(seed, ofText(vx::rawValue(setup.placement)));
  combine(seed, ofText(vx::rawValue(setup.scene)));
  return seed;
}
