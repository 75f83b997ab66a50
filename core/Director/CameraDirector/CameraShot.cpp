#include "core/Director/CameraDirector/CameraShot.h"

#include "core/Metadata/Hashing.h"

namespace vx {

const UUID& CameraShot::baseID() {
  static const UUID id = *UUID::fromString("00000000-0000-0000-0000-00000000CA7E");
  return id;
}

}  // namespace vx

std::size_t std::hash<vx::CameraShot>::operator()(const vx::CameraShot& shot) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = shot.cueID ? std::hash<vx::UUID>{}(*shot.cueID) : 0;
  combine(seed, ofDouble(shot.start));
  combine(seed, ofDouble(shot.end));
  combine(seed, ofText(vx::rawValue(shot.scene)));
  combine(seed, shot.isAutomatic ? 1 : 0);
  combine(seed, shot.reason ? ofText(*shot.reason) : 0);
  return seed;
}
