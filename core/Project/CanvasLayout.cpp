#include "core/Project/CanvasLayout.h"

#include <string>

#include "core/Metadata/Hashing.h"

namespace vx {

CanvasLayout CanvasLayout::decode(const JSONReader& r) {
  if (r.value<std::string>("kind", "single") != "split") return single();
  const auto arrangement = r.value<SplitArrangement>("arrangement", SplitArrangement::cameraTop);
  const double fraction = r.value<double>("cameraFraction", defaultSplit().storedFraction_);
  return split(arrangement, fraction);
}

void CanvasLayout::encode(JSONWriter& w) const {
  if (!arrangement_) {
    w.set("kind", std::string("single"));
    return;
  }
  w.set("kind", std::string("split"));
  w.set("arrangement", *arrangement_);
  w.set("cameraFraction", storedFraction_);
}

}  // namespace vx

std::size_t std::hash<vx::CanvasLayout>::operator()(const vx::CanvasLayout& layout) const noexcept {
  const auto arrangement = layout.arrangement();
  if (!arrangement) return 0;
  std::size_t seed = vx::Hashing::ofText(vx::rawValue(*arrangement));
  vx::Hashing::combine(seed, vx::Hashing::ofDouble(layout.storedCameraFraction()));
  return seed;
}
