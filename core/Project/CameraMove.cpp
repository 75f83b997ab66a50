#include "core/Project/CameraMove.h"

#include "core/Metadata/Hashing.h"

namespace vx {

CameraMove::CameraMove(UUID id, double time, CameraPlacement placement, std::optional<UnitPoint2> position,
                       bool isAutomatic)
    : id(id),
      time(time > 0 ? time : 0),
      placement(placement),
      position(position ? std::optional(position->clamped()) : std::nullopt),
      isAutomatic(isAutomatic) {}

CameraMove CameraMove::decode(const JSONReader& r) {
  const auto id = r.optional<UUID>("id");
  const double time = r.required<double>("time");
  const auto placement = r.value<CameraPlacement>("placement", CameraPlacement::bottomRight);
  const auto position = r.optional<UnitPoint2>("position");
  const bool isAutomatic = r.value<bool>("isAutomatic", false);
  return CameraMove(id ? *id : UUID::random(), time, placement, position, isAutomatic);
}

void CameraMove::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("time", time);
  w.set("placement", placement);
  w.set("position", position);
  w.set("isAutomatic", isAutomatic);
}

}  // namespace vx

std::size_t std::hash<vx::CameraMove>::operator()(const vx::CameraMove& move) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(move.id);
  combine(seed, ofDouble(move.time));
  combine(seed, std::hash<vx::CameraPose>{}(move.pose()));
  combine(seed, move.isAutomatic);
  return seed;
}
